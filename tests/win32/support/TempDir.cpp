// Temporary directories for the Windows tests, made and removed with the wide calls.
#include "support/TempDir.h"

#include <windows.h>

#include <atomic>
#include <iterator>

#include "win32/platform/Scoped.h"
#include "win32/platform/Utf8.h"

namespace testsupport {

namespace {

// Empties the directory depth first, because RemoveDirectoryW takes only empty ones. Single
// deletions are not checked: whatever remains makes the final call fail.
bool RemoveTreeW(const std::wstring& dir) {
    WIN32_FIND_DATAW data;
    win32::ScopedFind find(FindFirstFileW((dir + L"\\*").c_str(), &data));
    if (find) {
        do {
            const std::wstring name = data.cFileName;
            if (name == L"." || name == L"..") continue;
            const std::wstring path = dir + L"\\" + name;
            // A read-only file cannot be deleted until the attribute is cleared. data still holds
            // the old attributes for the directory test below.
            SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTreeW(path);
            else
                DeleteFileW(path.c_str());
        } while (FindNextFileW(find.Get(), &data));
    }
    // The search handle must be closed first, as an open one keeps the directory from being
    // removed.
    find.Reset();
    return RemoveDirectoryW(dir.c_str()) != 0;
}

}  // namespace

TempDir::TempDir(const std::string& tag) {
    static std::atomic<unsigned> counter{0};
    wchar_t base[MAX_PATH + 1];
    const DWORD n = GetTempPathW(static_cast<DWORD>(std::size(base)), base);
    // A result above the buffer size is the length needed, not a path. path_ then stays empty, the
    // sign of failure.
    if (n == 0 || n > MAX_PATH) return;
    const std::wstring stem = std::wstring(base, n) + L"lumora-" + win32::Widen(tag) + L"-" +
                              std::to_wstring(GetCurrentProcessId()) + L"-";
    for (int tries = 0; tries < 1000; ++tries) {
        // The process id separates test processes running at once, the shared counter the
        // directories within one.
        const std::wstring candidate = stem + std::to_wstring(counter++);
        if (CreateDirectoryW(candidate.c_str(), nullptr)) {
            path_ = win32::Narrow(candidate);
            return;
        }
        // Only a name already taken is worth another number.
        if (GetLastError() != ERROR_ALREADY_EXISTS) return;
    }
}

TempDir::~TempDir() {
    // An empty path would make RemoveTree search "\*", the root of the current drive.
    if (!path_.empty()) RemoveTree(path_);
}

bool RemoveTree(const std::string& dir) { return RemoveTreeW(win32::Widen(dir)); }

}  // namespace testsupport
