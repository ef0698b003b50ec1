// Temporary directories through std::filesystem, which uses the wide Windows calls.
#include "support/temp_dir.h"

#include <windows.h>

#include <atomic>
#include <filesystem>

#include "win32/utf8.h"

namespace testsupport {

TempDir::TempDir() {
    static std::atomic<unsigned> counter{0};
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (;;) {
        const std::wstring name = L"lumora-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                  std::to_wstring(counter++);
        std::error_code error;
        const std::filesystem::path dir = base / name;
        if (std::filesystem::create_directory(dir, error)) {
            path_ = win32::Narrow(dir.wstring());
            return;
        }
        if (error) throw std::filesystem::filesystem_error("cannot create a temporary directory", dir, error);
    }
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(win32::Widen(path_), ignored);
}

}  // namespace testsupport
