// Reads and replaces Lumora.ini. A file is UTF-8 when its bytes are valid UTF-8 and in
// the ANSI code page otherwise, so files of any ANSI writer still read; a save goes to a
// temporary file beside the target that then replaces it in one step.
#include "win32/platform/WinSettingsStorage.h"

#include <windows.h>

#include <algorithm>
#include <string_view>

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

// The file's bytes as UTF-8. A UTF-8 byte-order mark, which an editor may have added,
// is not part of the first line.
bool Decode(std::string_view bytes, std::string& text) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    if (IsValidUtf8(bytes)) {
        text.assign(bytes);
        return true;
    }
    return CodePageToUtf8(CP_ACP, bytes, text);
}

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

bool WinSettingsStorage::ReadText(const std::string& path, std::string& text) {
    // A directory cannot be opened this way, so a directory named Lumora.ini is no file.
    ScopedFile file(CreateFileW(Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) return false;

    // One byte past the limit tells whether the file is longer than that.
    const size_t limit = MaxFileBytes + 1;
    std::string bytes;
    LARGE_INTEGER size{};
    if (GetFileSizeEx(file.Get(), &size) && size.QuadPart >= 0)
        bytes.reserve(static_cast<size_t>(std::min<LONGLONG>(size.QuadPart, limit)));
    while (bytes.size() < limit) {
        const size_t have = bytes.size();
        const size_t want = std::min<size_t>(limit - have, 1 << 16);
        bytes.resize(have + want);
        DWORD got = 0;
        if (!ReadFile(file.Get(), &bytes[have], static_cast<DWORD>(want), &got, nullptr)) return false;
        bytes.resize(have + got);
        if (got == 0) break;
    }
    if (bytes.size() > MaxFileBytes) {
        // Keep the lines that fit whole; a line end is never part of a multi-byte
        // character in UTF-8 or in any ANSI code page.
        const size_t lastEnd = bytes.find_last_of("\r\n", MaxFileBytes - 1);
        bytes.resize(lastEnd == std::string::npos ? 0 : lastEnd + 1);
    }
    return Decode(bytes, text);
}

settings::WriteResult WinSettingsStorage::WriteText(const std::string& path, const std::string& text) {
    using settings::WriteResult;
    // The system's words for the error of the call that just failed.
    auto systemFailure = [] { return WriteResult::Failed(ErrorText(GetLastError())); };

    std::string bytes;
    if (!Encode(text, bytes)) return WriteResult::Failed("The settings hold text that is not valid UTF-8.");
    if (bytes.size() > MaxFileBytes)
        return WriteResult::Failed("The settings take more than " + std::to_string(MaxFileBytes >> 20) +
                                   " MB, more than the file may hold.");

    const std::wstring target = Widen(path);
    // Windows refuses to replace a read-only file; Wine 8 replaces it anyway, so the
    // attribute is checked here and a read-only file stays as it is everywhere.
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        return WriteResult::Failed("The file is read-only.");

    // Declared before the handle, so the handle is closed before the file is removed.
    TemporaryFile temp(target + L".tmp");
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
