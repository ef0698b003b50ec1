// The program's directory from GetModuleFileNameW, the current one from
// GetCurrentDirectoryW, both of any length.
#include "win32/platform/Directories.h"

#include <windows.h>

#include "win32/platform/Utf8.h"

namespace win32 {

namespace {

// Strips trailing "\" from a directory, keeping the one of a drive root ("C:\").
std::string DirectoryForm(std::wstring dir) {
    while (dir.size() > 1 && dir.back() == L'\\' && !(dir.size() == 3 && dir[1] == L':')) dir.pop_back();
    return Narrow(dir);
}

}  // namespace

std::string DirectoryOfFile(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L'\\');
    if (slash == std::wstring::npos) return {};
    return DirectoryForm(path.substr(0, slash + 1));
}

std::string ProgramDirectory() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return {};
        if (n < path.size()) {
            path.resize(n);
            return DirectoryOfFile(path);
        }
        if (path.size() >= 32768) return {};  // longer than any Windows path
        path.resize(path.size() * 2);         // truncated: a longer path
    }
}

std::string CurrentDirectory() {
    const DWORD needed = GetCurrentDirectoryW(0, nullptr);
    if (needed == 0) return {};
    std::wstring dir(needed, L'\0');
    const DWORD n = GetCurrentDirectoryW(needed, dir.data());
    if (n == 0 || n >= needed) return {};
    dir.resize(n);
    return DirectoryForm(std::move(dir));
}

}  // namespace win32
