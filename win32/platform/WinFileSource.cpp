// WinFileSource: reads at offsets with ReadFile and an OVERLAPPED offset, so reads are
// independent of any file position and safe to interleave.
#include "win32/platform/WinFileSource.h"

#include <windows.h>

#include <algorithm>

#include "win32/platform/Scoped.h"
#include "win32/platform/Utf8.h"

namespace win32 {

namespace {

class WinFileSource final : public media::ByteSource {
public:
    WinFileSource(ScopedFile file, std::uint64_t size) : file_(std::move(file)), size_(size) {}
    std::uint64_t Size() const override { return size_; }
    // Loops until size bytes are in or the end is reached. The end is a success with a smaller
    // done: at offset 990 of a 1000-byte file, a request for 100 returns true with 10. False means
    // a read failed; done then counts what arrived before it.
    bool ReadAt(std::uint64_t offset, void* buffer, std::size_t size, std::size_t& done) override {
        done = 0;
        auto* to = static_cast<std::uint8_t*>(buffer);
        while (done < size && offset + done < size_) {
            OVERLAPPED at{};
            const std::uint64_t from = offset + done;
            // The 64-bit offset goes in as two halves: 0x100000010 becomes Offset 0x10 and
            // OffsetHigh 1.
            at.Offset = static_cast<DWORD>(from);
            at.OffsetHigh = static_cast<DWORD>(from >> 32);
            // ReadFile counts in a DWORD, so a request is cut into pieces of at most 1 GiB before
            // the cast could truncate it.
            const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 30));
            DWORD got = 0;
            // A file that has shrunk since size_ was taken can report its end as an error, which
            // counts as a short read.
            if (!ReadFile(file_.Get(), to + done, want, &got, &at)) return GetLastError() == ERROR_HANDLE_EOF;
            // Without this, a read that brings nothing would repeat forever.
            if (got == 0) break;
            done += got;
        }
        return true;
    }

private:
    ScopedFile file_;
    std::uint64_t size_;
};

}  // namespace

std::unique_ptr<media::ByteSource> OpenFileSource(const std::string& path, std::string* error) {
    if (path.empty()) {
        if (error) *error = "no file name";
        return nullptr;
    }
    // Without FILE_SHARE_DELETE, others could not delete or rename the file while the source is
    // open.
    ScopedFile file(CreateFileW(Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size{};
    if (!file) {
        if (error) *error = "cannot open the file (error " + std::to_string(GetLastError()) + ")";
        return nullptr;
    }
    if (!GetFileSizeEx(file.Get(), &size)) {
        if (error) *error = "cannot read the file's size (error " + std::to_string(GetLastError()) + ")";
        return nullptr;
    }
    return std::make_unique<WinFileSource>(std::move(file), static_cast<std::uint64_t>(size.QuadPart));
}

media::FileStamp ReadFileStamp(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (path.empty() || !GetFileAttributesExW(Widen(path).c_str(), GetFileExInfoStandard, &data)) return {};
    media::FileStamp stamp;
    // Widened to 64 bits before the shift, which would otherwise lose the high half.
    stamp.size = (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
    stamp.writeTime = (std::uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32) | data.ftLastWriteTime.dwLowDateTime;
    return stamp;
}

}  // namespace win32
