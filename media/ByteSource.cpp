// The byte sources every build has, and the buffered front-to-back reader.
#include "media/ByteSource.h"

#include <algorithm>
#include <cstring>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace media {

namespace {

// 64-bit file offsets on every C library, and whether an open stream is a file: the
// native C libraries open a directory too (its size 2^63 - 1, its reads failing), where
// Windows' refuses it.
#ifdef _WIN32
int SeekTo(std::FILE* f, std::uint64_t at) { return _fseeki64(f, static_cast<long long>(at), SEEK_SET); }
// Leaves the stream at its end, which is harmless because FileSource::ReadAt seeks before each
// read.
long long SeekEnd(std::FILE* f) { return _fseeki64(f, 0, SEEK_END) == 0 ? _ftelli64(f) : -1; }
bool IsFile(std::FILE*) { return true; }
#else
int SeekTo(std::FILE* f, std::uint64_t at) { return fseeko(f, static_cast<off_t>(at), SEEK_SET); }
long long SeekEnd(std::FILE* f) { return fseeko(f, 0, SEEK_END) == 0 ? static_cast<long long>(ftello(f)) : -1; }
bool IsFile(std::FILE* f) {
    struct stat info;
    return fstat(fileno(f), &info) == 0 && S_ISREG(info.st_mode);
}
#endif

}  // namespace

bool MemorySource::ReadAt(std::uint64_t offset, void* buffer, std::size_t size, std::size_t& done) {
    done = 0;
    // Testing this first keeps size_ - offset from wrapping below zero. With size_ 10, offset 8
    // and size 5, the copy is cut to 2 bytes.
    if (offset >= size_) return true;
    done = static_cast<std::size_t>(std::min<std::uint64_t>(size, size_ - offset));
    if (done > 0) std::memcpy(buffer, data_ + offset, done);
    return true;
}

std::unique_ptr<FileSource> FileSource::Open(const std::string& path) {
    if (path.empty()) return nullptr;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return nullptr;
    // The source owns the stream before its size is known, so the early return below closes it
    // through the destructor.
    std::unique_ptr<FileSource> source(new FileSource(file, 0));
    const long long end = IsFile(file) ? SeekEnd(file) : -1;
    if (end < 0) return nullptr;
    source->size_ = static_cast<std::uint64_t>(end);
    return source;
}

FileSource::~FileSource() { std::fclose(file_); }

bool FileSource::ReadAt(std::uint64_t offset, void* buffer, std::size_t size, std::size_t& done) {
    done = 0;
    if (offset >= size_ || size == 0) return true;
    if (SeekTo(file_, offset) != 0) return false;
    done = std::fread(buffer, 1, size, file_);
    // A short count alone is no failure, since the file may simply end there; the stream's error
    // flag tells the two apart.
    return done == size || !std::ferror(file_);
}

ByteReader::ByteReader(ByteSource& source, std::size_t bufferSize)
    : source_(source), buffer_(new std::uint8_t[bufferSize]), capacity_(bufferSize) {}

bool ByteReader::Fill() {
    // A failure is final: even after a Seek, no further read is tried.
    if (failed_) return false;
    bufferStart_ = position_;
    // Emptied before the read, so a failed one leaves no stale bytes for Peek to hand out.
    bufferLength_ = 0;
    if (position_ >= source_.Size()) return false;
    std::size_t done = 0;
    if (!source_.ReadAt(position_, buffer_.get(), capacity_, done)) {
        failed_ = true;
        return false;
    }
    bufferLength_ = done;
    fetched_ += done;
    return done > 0;
}

std::size_t ByteReader::Peek(const std::uint8_t*& bytes) {
    // The buffer covers bufferStart_ up to but not including bufferStart_ + bufferLength_. With
    // start 65536 and length 65536, position 70000 gives index 4464 and 61072 bytes left, while
    // 131072 refills.
    if (position_ < bufferStart_ || position_ >= bufferStart_ + bufferLength_) {
        if (!Fill()) return 0;
    }
    const std::size_t at = static_cast<std::size_t>(position_ - bufferStart_);
    bytes = buffer_.get() + at;
    return bufferLength_ - at;
}

std::size_t ByteReader::Read(void* out, std::size_t size) {
    auto* to = static_cast<std::uint8_t*>(out);
    std::size_t copied = 0;
    // Peek gives at most one buffer's worth, so a longer request takes several turns.
    while (copied < size) {
        const std::uint8_t* bytes = nullptr;
        const std::size_t available = Peek(bytes);
        if (available == 0) break;
        const std::size_t n = std::min(available, size - copied);
        std::memcpy(to + copied, bytes, n);
        copied += n;
        position_ += n;
    }
    return copied;
}

// The buffer is kept, so a move within it costs no new read.
void ByteReader::Seek(std::uint64_t offset) { position_ = std::min(offset, source_.Size()); }

}  // namespace media
