// Reads and replaces Lumora.ini. A file that starts with a UTF-16 byte-order mark is
// UTF-16; any other is UTF-8 when its bytes are valid UTF-8 and in the ANSI code page
// otherwise, so files of any ANSI writer still read: the file is read once to tell which,
// then again piece by piece for the reader. A save keeps the encoding of a file with a
// byte-order mark, and goes to a temporary file beside the target that then replaces it in
// one step.
#include "win32/platform/WinSettingsStorage.h"

#include <windows.h>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include "settings/TextEncoding.h"
#include "win32/platform/WinFileSystem.h"
#include "win32/platform/Scoped.h"
#include "win32/platform/Utf8.h"

namespace win32 {

namespace {

bool IsAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool IsValidUtf8(std::string_view s) {
    if (s.empty()) return true;
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, s.data(), static_cast<int>(s.size()),
                               nullptr, 0) > 0;
}

// Bytes in code page cp as UTF-8; false when they cannot be converted.
bool CodePageToUtf8(UINT cp, std::string_view bytes, std::string& out) {
    const int size = static_cast<int>(bytes.size());
    const int n = MultiByteToWideChar(cp, 0, bytes.data(), size, nullptr, 0);
    if (n <= 0) return false;
    std::wstring wide(static_cast<size_t>(n), L'\0');
    if (MultiByteToWideChar(cp, 0, bytes.data(), size, wide.data(), n) != n) return false;
    out = Narrow(wide);
    return true;
}

// The text as the file's bytes: in the ANSI code page when it holds every character,
// otherwise UTF-8 without a byte-order mark. ANSI bytes that happen to form valid UTF-8
// would read back as UTF-8, so such a text is written as UTF-8 as well.
bool Encode(const std::string& text, std::string& bytes) {
    if (IsAscii(text)) {
        bytes = text;
        return true;
    }
    if (!IsValidUtf8(text)) return false;
    if (GetACP() != CP_UTF8) {
        const std::wstring wide = Widen(text);
        const int size = static_cast<int>(wide.size());
        BOOL usedDefault = FALSE;
        const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), size, nullptr,
                                          0, nullptr, &usedDefault);
        if (n > 0 && !usedDefault) {
            std::string ansi(static_cast<size_t>(n), '\0');
            if (WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), size, ansi.data(), n,
                                    nullptr, &usedDefault) == n &&
                !usedDefault && !IsValidUtf8(ansi)) {
                bytes = std::move(ansi);
                return true;
            }
        }
    }
    bytes = text;
    return true;
}

// The bytes the file is read in at a time.
constexpr DWORD kBlockBytes = 1 << 20;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The text as the bytes of the encoding a byte-order mark names, the mark first; false
// when the text cannot be written so.
bool EncodeMarked(settings::ByteOrderMark mark, const std::string& text, std::string& bytes) {
    if (mark == settings::ByteOrderMark::Utf16Le || mark == settings::ByteOrderMark::Utf16Be)
        return settings::EncodeUtf16(text, mark == settings::ByteOrderMark::Utf16Be, bytes);
    if (!IsValidUtf8(text)) return false;
    bytes.assign(kByteOrderMark);
    bytes += text;
    return true;
}

// The byte-order mark the file at path starts with; None when it has none or cannot be read.
settings::ByteOrderMark MarkOfFile(const std::wstring& path) {
    ScopedFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, 0, nullptr));
    char head[3] = {};
    DWORD got = 0;
    if (!file || !ReadFile(file.Get(), head, sizeof head, &got, nullptr)) return settings::ByteOrderMark::None;
    return settings::MarkOf(std::string_view(head, got));
}

// Replaces its argument with the file's next bytes, empty at its end; false on a read
// error, with the thread's last error set.
using BlockReader = std::function<bool(std::string&)>;

// Where a UTF-8 sequence that the end of bytes may cut short begins; the size when none.
std::size_t Utf8Tail(std::string_view bytes) {
    std::size_t k = bytes.size();
    while (k > 0 && bytes.size() - k < 3 && (static_cast<unsigned char>(bytes[k - 1]) & 0xC0) == 0x80) --k;
    if (k > 0 && static_cast<unsigned char>(bytes[k - 1]) >= 0xC0) return k - 1;
    return bytes.size();
}

enum class Encoding { Utf8, Ansi, Utf16Le, Utf16Be };

// Tells the open file's encoding, then goes back to its start: a UTF-16 mark tells at once,
// otherwise the file is read through (as far as the reader would read it). False on a read
// error.
bool TellEncoding(HANDLE file, const BlockReader& readBlock, Encoding& encoding) {
    encoding = Encoding::Utf8;
    std::string bytes, block;
    std::size_t read = 0;
    do {
        if (!readBlock(block)) return false;
        if (read == 0) {
            const settings::ByteOrderMark mark = settings::MarkOf(block);
            if (mark == settings::ByteOrderMark::Utf16Le) encoding = Encoding::Utf16Le;
            if (mark == settings::ByteOrderMark::Utf16Be) encoding = Encoding::Utf16Be;
            if (encoding != Encoding::Utf8) break;
        }
        // A longer text is not read at all, whatever its encoding.
        read += block.size();
        if (read > settings::MaxSettingsBytes) break;
        bytes += block;
        // A sequence cut by the end of the block is checked with the next one.
        const std::size_t whole = block.empty() ? bytes.size() : Utf8Tail(bytes);
        if (!IsValidUtf8(std::string_view(bytes).substr(0, whole))) {
            encoding = Encoding::Ansi;
            break;
        }
        bytes.erase(0, whole);
    } while (!block.empty());
    LARGE_INTEGER start{};
    return SetFilePointerEx(file, start, nullptr, FILE_BEGIN) != 0;
}

// The file's text as UTF-8, a piece at a time. A byte-order mark, which an editor may
// have added, is not part of the first line.
class FileText : public settings::TextStream {
public:
    FileText(ScopedFile file, BlockReader readBlock, Encoding encoding)
        : file_(std::move(file)), readBlock_(std::move(readBlock)), encoding_(encoding),
          utf16_(encoding == Encoding::Utf16Be) {}

    bool Read(std::string& piece, std::string& reason) override {
        for (;;) {
            if (!readBlock_(block_)) {
                reason = ErrorText(GetLastError());
                return false;
            }
            const bool end = block_.empty();
            if (encoding_ == Encoding::Utf16Le || encoding_ == Encoding::Utf16Be) {
                // The mark is two bytes, and came whole with the first block.
                const std::size_t skip = started_ ? 0 : std::min<std::size_t>(2, block_.size());
                started_ = true;
                piece.clear();
                if (!utf16_.Decode(std::string_view(block_).substr(skip), end, piece)) {
                    reason = "It is marked as UTF-16 text but holds bytes that are not.";
                    return false;
                }
                if (piece.empty() && !end) continue;  // an empty piece would mean the end
                return true;
            }
            pending_ += block_;
            if (!started_) {
                if (pending_.size() < kByteOrderMark.size() && !end) continue;
                if (std::string_view(pending_).substr(0, kByteOrderMark.size()) == kByteOrderMark)
                    pending_.erase(0, kByteOrderMark.size());
                started_ = true;
            }
            // ANSI bytes are converted up to the last line end: a line end is never part
            // of a multi-byte character in any ANSI code page. What was left over from
            // the blocks before holds none, so only the new block is searched.
            std::size_t whole = pending_.size();
            if (encoding_ == Encoding::Ansi && !end) {
                const std::size_t from = pending_.size() - std::min(block_.size(), pending_.size());
                const std::size_t last = std::string_view(pending_).substr(from).find_last_of("\r\n");
                whole = last == std::string_view::npos ? 0 : from + last + 1;
            }
            if (whole == 0 && !end) continue;  // an empty piece would mean the end

            const std::string_view part = std::string_view(pending_).substr(0, whole);
            if (encoding_ == Encoding::Utf8 || part.empty()) {
                piece.assign(part);
            } else if (!CodePageToUtf8(CP_ACP, part, piece)) {
                reason = "Its text is not in the system's code page.";
                return false;
            }
            pending_.erase(0, whole);
            return true;
        }
    }

private:
    ScopedFile file_;
    BlockReader readBlock_;
    Encoding encoding_;
    settings::Utf16Decoder utf16_;
    bool started_ = false;
    std::string block_, pending_;
};

// Removes the temporary file when the save does not get as far as moving it into place.
class TemporaryFile {
public:
    explicit TemporaryFile(std::wstring path) : path_(std::move(path)) {}
    ~TemporaryFile() {
        if (armed_) DeleteFileW(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    const wchar_t* Path() const { return path_.c_str(); }
    void Arm() { armed_ = true; }
    void Disarm() { armed_ = false; }

private:
    std::wstring path_;
    bool armed_ = false;
};

}  // namespace

std::unique_ptr<settings::TextStream> WinSettingsStorage::OpenText(const std::string& path, std::string& reason) {
    const std::wstring wide = Widen(path);
    ScopedFile file(CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) {
        const DWORD error = GetLastError();
        // A directory cannot be opened this way, so a directory named Lumora.ini is no file.
        const DWORD attributes = GetFileAttributesW(wide.c_str());
        const bool none = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
                          (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY));
        if (!none) reason = ErrorText(error);
        return nullptr;
    }
    BlockReader readBlock = [this, handle = file.Get()](std::string& block) {
        block.resize(kBlockBytes);
        std::size_t got = 0;
        const bool ok = ReadBytes(handle, block.data(), block.size(), got);
        block.resize(ok ? got : 0);
        return ok;
    };
    Encoding encoding = Encoding::Utf8;
    if (!TellEncoding(file.Get(), readBlock, encoding)) {
        reason = ErrorText(GetLastError());
        return nullptr;
    }
    return std::make_unique<FileText>(std::move(file), std::move(readBlock), encoding);
}

// The thread of the writes behind: one write waiting at most (a newer one of the same
// file replaces it), made one after another.
struct WinSettingsStorage::Behind {
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<std::pair<std::string, std::function<std::string()>>> waiting;
    bool writing = false;
    bool stopping = false;
    std::thread thread;  // last: starts once everything above exists

    void Run(WinSettingsStorage& storage) {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            changed.wait(lock, [this] { return stopping || waiting; });
            if (stopping) return;
            auto [path, make] = std::move(*waiting);
            waiting.reset();
            writing = true;
            lock.unlock();
            storage.Replace(path, make());
            lock.lock();
            writing = false;
            changed.notify_all();
        }
    }
    // Drops a write of path not yet begun and waits for the one under way.
    void Settle(const std::string& path) {
        std::unique_lock<std::mutex> lock(mutex);
        if (waiting && waiting->first == path) waiting.reset();
        changed.wait(lock, [this] { return !writing; });
    }
};

WinSettingsStorage::WinSettingsStorage() = default;

WinSettingsStorage::~WinSettingsStorage() {
    if (!behind_) return;
    {
        std::lock_guard<std::mutex> lock(behind_->mutex);
        behind_->stopping = true;
        behind_->waiting.reset();
    }
    behind_->changed.notify_all();
    if (behind_->thread.joinable()) behind_->thread.join();
}

void WinSettingsStorage::WriteTextBehind(const std::string& path, std::function<std::string()> make) {
    if (!behind_) {
        behind_ = std::make_unique<Behind>();
        try {
            behind_->thread = std::thread([this] { behind_->Run(*this); });
        } catch (const std::system_error&) {
        }
    }
    if (!behind_->thread.joinable()) {
        Replace(path, make());  // no thread: at once
        return;
    }
    {
        std::lock_guard<std::mutex> lock(behind_->mutex);
        behind_->waiting.emplace(path, std::move(make));
    }
    behind_->changed.notify_all();
}

settings::WriteResult WinSettingsStorage::WriteText(const std::string& path, const std::string& text) {
    if (behind_) behind_->Settle(path);  // an older write behind never replaces this one
    return Replace(path, text);
}

settings::WriteResult WinSettingsStorage::Replace(const std::string& path, const std::string& text) {
    using settings::WriteResult;
    // The system's words for the error of the call that just failed.
    auto systemFailure = [] { return WriteResult::Failed(ErrorText(GetLastError())); };

    const std::wstring target = Widen(path);
    // A save killed halfway leaves its temporary file; it is of no use to anyone now.
    TemporaryFile temp(target + L".tmp");
    DeleteFileW(temp.Path());

    // A file with a byte-order mark is written back in its own encoding, mark and all.
    std::string bytes;
    const settings::ByteOrderMark mark = MarkOfFile(target);
    if (!(mark == settings::ByteOrderMark::None ? Encode(text, bytes) : EncodeMarked(mark, text, bytes)))
        return WriteResult::Failed("The settings hold text that is not valid UTF-8.");

    // Windows refuses to replace a read-only file; Wine 8 replaces it anyway, so the
    // attribute is checked here and a read-only file stays as it is everywhere.
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        return WriteResult::Failed("The file is read-only.");

    // The temporary file is declared before the handle, so the handle is closed before the
    // file is removed.
    ScopedFile file(CreateFileW(temp.Path(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return systemFailure();
    temp.Arm();

    if (!WriteBytes(file.Get(), bytes.data(), bytes.size())) return systemFailure();
    if (!FlushFileBuffers(file.Get())) return systemFailure();
    if (!CloseHandle(file.Release())) return systemFailure();
    if (!MoveFileExW(temp.Path(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return systemFailure();
    temp.Disarm();
    return {};
}

bool WinSettingsStorage::ReadBytes(void* file, char* data, std::size_t size, std::size_t& got) {
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size, kBlockBytes));
    DWORD n = 0;
    const bool ok = ReadFile(static_cast<HANDLE>(file), data, want, &n, nullptr) != 0;
    got = n;
    return ok;
}

bool WinSettingsStorage::WriteBytes(void* file, const char* data, std::size_t size) {
    while (size > 0) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1 << 20));
        DWORD written = 0;
        if (!WriteFile(static_cast<HANDLE>(file), data, chunk, &written, nullptr) || written == 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

}  // namespace win32
