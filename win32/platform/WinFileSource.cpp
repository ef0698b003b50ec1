// WinFileSource: every read is overlapped, at an offset of its own, so reads are
// independent of any file position and a read that waits for bytes (a pipe) ends at a
// cancel. A file that is no disk file is read whole into memory first.
#include "win32/platform/WinFileSource.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "win32/platform/Scoped.h"
#include "win32/platform/Utf8.h"

namespace win32 {

namespace {

bool Cancelled(const ReadCancel* cancel) { return cancel && cancel->flag && cancel->flag->load(); }

// A pipe whose writer has closed it ends with ERROR_BROKEN_PIPE, which counts as the end of the
// data, not as a failure.
bool AtEnd(DWORD error) { return error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE; }

// One read of up to size bytes at offset (a pipe has none), through the manual-reset
// event done. got is 0 at the end. False on a read error or a cancel.
bool ReadOnce(HANDLE file, HANDLE done, std::uint64_t offset, void* buffer, DWORD size, DWORD& got,
              const ReadCancel* cancel) {
    got = 0;
    if (Cancelled(cancel)) return false;
    OVERLAPPED at{};
    // The offset goes in as two halves: 0x100000010 becomes Offset 0x10 and OffsetHigh 1.
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    at.hEvent = done;
    // No count is taken here, because a read that finishes at once also gets its count from
    // GetOverlappedResult below. ReadFile clears the event as it starts, so one event serves read
    // after read, but not two at a time.
    if (!ReadFile(file, buffer, size, nullptr, &at)) {
        const DWORD error = GetLastError();
        if (error != ERROR_IO_PENDING) return AtEnd(error);
        HANDLE waits[2] = {done, cancel ? static_cast<HANDLE>(cancel->event) : nullptr};
        // With both events set, the lower index wins and the finished read is kept. Any other
        // result, a failed wait included, cancels the read.
        if (WaitForMultipleObjects(waits[1] ? 2 : 1, waits, FALSE, INFINITE) != WAIT_OBJECT_0)
            CancelIoEx(file, &at);
    }
    // Waits even after a cancel: until the read has really ended, the system may still write to
    // the buffer and to at, which lives on this stack frame. An aborted read fails here with an
    // error that AtEnd does not accept.
    if (!GetOverlappedResult(file, &at, &got, TRUE)) return AtEnd(GetLastError());
    return !Cancelled(cancel);
}

// Owns the file and the one event its reads share, so calls to ReadAt must not overlap. The
// ReadCancel is copied, but the flag and event it points to must outlive the source.
class WinFileSource final : public media::ByteSource {
public:
    WinFileSource(ScopedFile file, ScopedHandle done, std::uint64_t size, const ReadCancel* cancel)
        : file_(std::move(file)), done_(std::move(done)), size_(size), cancel_(cancel ? *cancel : ReadCancel{}) {}
    std::uint64_t Size() const override { return size_; }
    // Reaching the end is success with done below size; on failure done still counts the bytes
    // that came before it.
    bool ReadAt(std::uint64_t offset, void* buffer, std::size_t size, std::size_t& done) override {
        done = 0;
        auto* to = static_cast<std::uint8_t*>(buffer);
        while (done < size && offset + done < size_) {
            // ReadFile takes a 32-bit count, so a request of 3 GiB goes out as three reads of 1
            // GiB.
            const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 30));
            DWORD got = 0;
            if (!ReadOnce(file_.Get(), done_.Get(), offset + done, to + done, want, got, &cancel_)) return false;
            // The file may have shrunk since its size was taken; without this the loop would never
            // end.
            if (got == 0) break;
            done += got;
        }
        return true;
    }

private:
    ScopedFile file_;
    ScopedHandle done_;
    std::uint64_t size_;
    ReadCancel cancel_;
};

// The bytes of a file that is no disk file, read to its end.
class StreamSource final : public media::ByteSource {
public:
    explicit StreamSource(std::vector<std::uint8_t> bytes)
        : bytes_(std::move(bytes)), memory_(bytes_.data(), bytes_.size()) {}
    std::uint64_t Size() const override { return bytes_.size(); }
    bool ReadAt(std::uint64_t offset, void* buffer, std::size_t size, std::size_t& done) override {
        return memory_.ReadAt(offset, buffer, size, done);
    }

private:
    // Must stay declared before memory_, which is built from this vector's buffer.
    std::vector<std::uint8_t> bytes_;
    media::MemorySource memory_;
};

std::unique_ptr<media::ByteSource> ReadStream(HANDLE file, HANDLE done, const ReadCancel* cancel, std::string* error) {
    constexpr std::size_t kChunk = 64 * 1024;
    std::vector<std::uint8_t> bytes;
    for (;;) {
        // One byte more than the limit tells a stream that is too long.
        const std::size_t had = bytes.size();
        // Once exactly 64 MiB have come, this asks for 1 byte more: getting it means too long,
        // getting none means the stream just fits. It cannot reach 0, since a larger total has
        // already returned.
        const auto want = static_cast<DWORD>(std::min<std::uint64_t>(kChunk, MaxStreamBytes + 1 - had));
        bytes.resize(had + want);
        DWORD got = 0;
        if (!ReadOnce(file, done, 0, bytes.data() + had, want, got, cancel)) {
            if (error)
                *error = Cancelled(cancel) ? "cancelled"
                                           : "cannot read the file (error " + std::to_string(GetLastError()) + ")";
            return nullptr;
        }
        bytes.resize(had + got);
        if (got == 0) break;
        if (bytes.size() > MaxStreamBytes) {
            if (error) *error = "more than " + std::to_string(MaxStreamBytes >> 20) + " MB in a file not on a disk";
            return nullptr;
        }
    }
    return std::make_unique<StreamSource>(std::move(bytes));
}

}  // namespace

std::unique_ptr<media::ByteSource> OpenFileSource(const std::string& path, std::string* error,
                                                  const ReadCancel* cancel) {
    if (path.empty()) {
        if (error) *error = "no file name";
        return nullptr;
    }
    ScopedFile file(CreateFileW(Widen(path).c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr));
    if (!file) {
        if (error) *error = "cannot open the file (error " + std::to_string(GetLastError()) + ")";
        return nullptr;
    }
    // Manual-reset, so that the wait in ReadOnce leaves it set for GetOverlappedResult, which may
    // wait on it again.
    ScopedHandle done(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!done) {
        if (error) *error = "no event for its reads (error " + std::to_string(GetLastError()) + ")";
        return nullptr;
    }
    // Reads until the writer closes its end, so opening a pipe can block here, and cancel is what
    // cuts that short. Both handles close on return, as the source needs only the bytes.
    if (GetFileType(file.Get()) != FILE_TYPE_DISK) return ReadStream(file.Get(), done.Get(), cancel, error);
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.Get(), &size)) {
        if (error) *error = "cannot read the file's size (error " + std::to_string(GetLastError()) + ")";
        return nullptr;
    }
    return std::make_unique<WinFileSource>(std::move(file), std::move(done), static_cast<std::uint64_t>(size.QuadPart),
                                           cancel);
}

media::FileStamp ReadFileStamp(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (path.empty() || !GetFileAttributesExW(Widen(path).c_str(), GetFileExInfoStandard, &data)) return {};
    media::FileStamp stamp;
    // Each high half is widened before the shift, as a 32-bit value cannot be shifted by 32. High
    // 1 and low 0 make 4 GiB.
    stamp.size = (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
    stamp.writeTime = (std::uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32) | data.ftLastWriteTime.dwLowDateTime;
    return stamp;
}

}  // namespace win32
