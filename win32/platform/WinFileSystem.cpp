// Directory listing with FindFirstFileExW. Only long names are listed and matched
// (pattern filtering is the toolkit's), so a short 8.3 alias can never match a pattern
// the long name does not.
#include "win32/platform/WinFileSystem.h"

#include <windows.h>

#include <cstdint>
#include <vector>

#include "win32/platform/BusyCursor.h"
#include "win32/platform/Scoped.h"
#include "win32/platform/Utf8.h"

namespace win32 {

namespace {

enum class Kind { Files, Directories };

bool IsDotEntry(const wchar_t* name) {
    return name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0));
}

// Calls visit with every entry of dir but "." and "..".
template <typename Visit>
void ForEachEntry(const std::string& dir, Visit visit) {
    if (dir.empty()) return;
    const std::wstring pattern = Widen(toolkit::JoinPath(dir, "*"));
    WIN32_FIND_DATAW data;
    // Basic info skips the short names; the large fetch cuts round trips on big folders.
    ScopedFind find(FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data,
                                     FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH));
    if (!find) return;
    BusyCursor busy;  // a folder of many thousand files takes a while
    do {
        BusyCursor::Progress();
        if (!IsDotEntry(data.cFileName)) visit(data);
    } while (FindNextFileW(find.Get(), &data));
}

bool IsDirectory(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
bool IsPlainFile(DWORD attributes) { return !IsDirectory(attributes) && !(attributes & FILE_ATTRIBUTE_DEVICE); }
bool IsDirectory(const WIN32_FIND_DATAW& data) { return IsDirectory(data.dwFileAttributes); }
bool IsPlainFile(const WIN32_FIND_DATAW& data) { return IsPlainFile(data.dwFileAttributes); }
std::string NameOf(const WIN32_FIND_DATAW& data) {
    return Narrow(data.cFileName, static_cast<int>(wcslen(data.cFileName)));
}

// Puts one entry where ListFolder puts it: a plain file, a marked subfolder, or nowhere.
void Sort(toolkit::FolderListing& listing, std::string name, DWORD attributes) {
    if (IsPlainFile(attributes)) listing.Files.push_back(std::move(name));
    if (!IsDirectory(attributes)) return;
    // Any reparse point may lead elsewhere: a link or a junction (Wine shows the Unix
    // links so too, without their tag), and a cloud folder's placeholder, which a walk
    // finds leads nowhere but to itself.
    const bool link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    const bool hidden = (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0;
    listing.Folders.push_back(toolkit::FolderEntry{std::move(name), hidden, link});
}

std::vector<std::string> List(const std::string& dir, Kind kind) {
    std::vector<std::string> names;
    ForEachEntry(dir, [&](const WIN32_FIND_DATAW& data) {
        if (kind == Kind::Files ? IsPlainFile(data) : IsDirectory(data)) names.push_back(NameOf(data));
    });
    return names;
}

// "\\?\C:\x" as "C:\x", "\\?\UNC\server\share" as "\\server\share".
std::wstring WithoutLongPrefix(std::wstring path) {
    if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) return L"\\\\" + path.substr(8);
    if (path.rfind(L"\\\\?\\", 0) == 0) return path.substr(4);
    return path;
}

}  // namespace

WinFileSystem::WinFileSystem() : previousErrorMode_(SetErrorMode(SEM_FAILCRITICALERRORS)) {
    SetErrorMode(previousErrorMode_ | SEM_FAILCRITICALERRORS);
}

WinFileSystem::~WinFileSystem() { SetErrorMode(previousErrorMode_); }

std::string ErrorText(unsigned long code) {
    wchar_t* buffer = nullptr;
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = n && buffer ? std::wstring(buffer, n) : std::wstring();
    if (buffer) LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' '))
        text.pop_back();
    if (text.empty()) return "Error " + std::to_string(code) + ".";
    return Narrow(text);
}

std::vector<std::string> WinFileSystem::ListFiles(const std::string& dir) {
    return List(dir, Kind::Files);
}

std::vector<std::string> WinFileSystem::ListDirectories(const std::string& dir) {
    return List(dir, Kind::Directories);
}

toolkit::FolderListing WinFileSystem::ListFolder(const std::string& dir) {
    toolkit::FolderListing listing;
    ForEachEntry(dir, [&](const WIN32_FIND_DATAW& data) { Sort(listing, NameOf(data), data.dwFileAttributes); });
    return listing;
}

bool ReadFolderInBlocks(const std::string& dir, const std::function<bool(toolkit::FolderListing& block)>& take) {
    if (dir.empty()) return false;
    ScopedFile folder(CreateFileW(Widen(dir).c_str(), FILE_LIST_DIRECTORY,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!folder) return false;
    // The directory information without short names, in blocks of 64 KiB (some 600
    // entries): under Wine a quarter faster than FindFirstFileExW over the same folder.
    std::vector<std::uint64_t> buffer(64 * 1024 / sizeof(std::uint64_t));
    const DWORD size = static_cast<DWORD>(buffer.size() * sizeof(std::uint64_t));
    FILE_INFO_BY_HANDLE_CLASS kind = FileFullDirectoryRestartInfo;
    toolkit::FolderListing block;
    while (GetFileInformationByHandleEx(folder.Get(), kind, buffer.data(), size)) {
        kind = FileFullDirectoryInfo;
        const auto* at = reinterpret_cast<const unsigned char*>(buffer.data());
        for (;;) {
            const auto* entry = reinterpret_cast<const FILE_FULL_DIR_INFO*>(at);
            const int units = static_cast<int>(entry->FileNameLength / sizeof(wchar_t));
            const bool dot = (units == 1 && entry->FileName[0] == L'.') ||
                             (units == 2 && entry->FileName[0] == L'.' && entry->FileName[1] == L'.');
            if (!dot && units > 0) Sort(block, Narrow(entry->FileName, units), entry->FileAttributes);
            if (entry->NextEntryOffset == 0) break;
            at += entry->NextEntryOffset;
        }
        if (!take(block)) return true;
        block.Files.clear();
        block.Folders.clear();
    }
    return true;
}

std::uint32_t WinFileSystem::FileAttributes(const std::string& path) {
    if (path.empty()) return 0;
    const DWORD attributes = GetFileAttributesW(Widen(path).c_str());
    return attributes == INVALID_FILE_ATTRIBUTES ? 0 : static_cast<std::uint32_t>(attributes);
}

std::string WinFileSystem::ResolvedPath(const std::string& dir) {
    if (dir.empty()) return std::string();
    // A folder opens only with backup semantics; reading its attributes needs no rights.
    ScopedFile folder(CreateFileW(Widen(dir).c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!folder) return std::string();
    std::wstring path(MAX_PATH, L'\0');
    DWORD n = GetFinalPathNameByHandleW(folder.Get(), path.data(), static_cast<DWORD>(path.size()), 0);
    if (n >= path.size()) {  // too small: n is the size needed
        path.assign(n + 1, L'\0');
        n = GetFinalPathNameByHandleW(folder.Get(), path.data(), static_cast<DWORD>(path.size()), 0);
    }
    if (n == 0 || n >= path.size()) return std::string();
    path.resize(n);
    return Narrow(WithoutLongPrefix(std::move(path)));
}

bool WinFileSystem::DirectoryExists(const std::string& dir) {
    if (dir.empty()) return false;
    const DWORD attributes = GetFileAttributesW(Widen(dir).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string WinFileSystem::Unreadable(const std::string& dir) {
    if (dir.empty()) return "No directory was given.";
    // Opening the directory for listing checks what listing it would, without reading
    // it: under Wine a first FindFirstFile reads the whole directory (85 ms for 50 000
    // files).
    ScopedFile handle(CreateFileW(Widen(dir).c_str(), FILE_LIST_DIRECTORY,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!handle) return ErrorText(GetLastError());
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle.Get(), &info)) return ErrorText(GetLastError());
    if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return ErrorText(ERROR_DIRECTORY);
    return std::string();
}

std::string WinFileSystem::VolumeLabel(const std::string& root) {
    wchar_t label[MAX_PATH + 1] = {};
    if (!GetVolumeInformationW(Widen(root).c_str(), label, MAX_PATH + 1, nullptr, nullptr, nullptr,
                               nullptr, 0))
        return std::string();
    return Narrow(label, static_cast<int>(wcslen(label)));
}

std::string WinFileSystem::DriveDirectory(const std::string& root) {
    // "C:" alone names the drive's current directory, which the process keeps per drive.
    std::string drive = root;
    if (drive.size() == 3 && drive[1] == ':' && drive[2] == '\\') drive.pop_back();
    if (drive.size() != 2) return root;
    wchar_t full[MAX_PATH];
    const DWORD n = GetFullPathNameW(Widen(drive).c_str(), MAX_PATH, full, nullptr);
    if (n == 0 || n >= MAX_PATH) return root;
    std::string path = Narrow(full, static_cast<int>(n));
    if (path.size() > 3 && path.back() == '\\') path.pop_back();
    return path;
}

std::vector<std::string> WinFileSystem::Drives() {
    std::vector<std::string> drives;
    std::wstring buffer(128, L'\0');
    DWORD n = GetLogicalDriveStringsW(static_cast<DWORD>(buffer.size()), buffer.data());
    if (n > buffer.size()) {  // too small: n is the size needed
        buffer.assign(n, L'\0');
        n = GetLogicalDriveStringsW(static_cast<DWORD>(buffer.size()), buffer.data());
    }
    if (n == 0 || n > buffer.size()) return drives;
    // "C:\<nul>D:\<nul><nul>"
    for (size_t start = 0; start < n;) {
        const size_t end = buffer.find(L'\0', start);
        if (end == std::wstring::npos || end == start) break;
        drives.push_back(Narrow(buffer.data() + start, static_cast<int>(end - start)));
        start = end + 1;
    }
    return drives;
}

}  // namespace win32
