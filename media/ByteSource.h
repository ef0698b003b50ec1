// Where a decoder's bytes come from: a file, memory, or whatever the platform opens.
// Decoders read at offsets and never see a path, so the same code reads a file on
// Windows, a fixture in a native test and a fuzzer's input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace media {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // The number of bytes the source holds.
    virtual std::uint64_t Size() const = 0;
    // Copies up to size bytes from offset on into buffer and sets done to how many it
    // copied: fewer than size only at the end of the source. False on a read error.
    virtual bool ReadAt(std::uint64_t offset, void* buffer, std::size_t size, std::size_t& done) = 0;
};

// Bytes in memory the caller keeps alive.
class MemorySource final : public ByteSource {
public:
    MemorySource(const void* data, std::size_t size) : data_(static_cast<const std::uint8_t*>(data)), size_(size) {}
    std::uint64_t Size() const override { return size_; }
    bool ReadAt(std::uint64_t offset, void* buffer, std::size_t size, std::size_t& done) override;

private:
    const std::uint8_t* data_;
    std::size_t size_;
};

// A file opened through the C library by its path as the C library takes it (UTF-8 on
// the native systems; the Windows programs open files through win32/ instead).
class FileSource final : public ByteSource {
public:
    // Null when the file cannot be opened, is no file (a directory) or its size cannot
    // be told.
    static std::unique_ptr<FileSource> Open(const std::string& path);
    ~FileSource() override;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    std::uint64_t Size() const override { return size_; }
    bool ReadAt(std::uint64_t offset, void* buffer, std::size_t size, std::size_t& done) override;

private:
    FileSource(std::FILE* file, std::uint64_t size) : file_(file), size_(size) {}
    std::FILE* file_;
    std::uint64_t size_;
};

// Reads a source front to back through a buffer, for decoders whose libraries pull
// bytes in order; it can also skip ahead and go back to any offset.
class ByteReader {
public:
    explicit ByteReader(ByteSource& source, std::size_t bufferSize = 64 * 1024);
    // Copies up to size bytes from the current position on; returns how many (fewer at
    // the end or after a read error, which Failed() then tells).
    std::size_t Read(void* out, std::size_t size);
    // Makes offset the current position (at most the source's size).
    void Seek(std::uint64_t offset);
    std::uint64_t Position() const { return position_; }
    std::uint64_t Size() const { return source_.Size(); }
    bool AtEnd() const { return position_ >= source_.Size(); }
    bool Failed() const { return failed_; }
    // Bytes fetched from the source so far.
    std::uint64_t BytesFetched() const { return fetched_; }
    // The next bytes straight from the buffer, without copying: at least one byte unless
    // at the end or after a failure (then none). They stay valid until the next call.
    std::size_t Peek(const std::uint8_t*& bytes);
    void Consume(std::size_t n) { position_ += n; }

private:
    bool Fill();

    ByteSource& source_;
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::size_t capacity_;
    std::uint64_t bufferStart_ = 0;  // the source offset of buffer_[0]
    std::size_t bufferLength_ = 0;
    std::uint64_t position_ = 0;
    std::uint64_t fetched_ = 0;
    bool failed_ = false;
};

}  // namespace media
