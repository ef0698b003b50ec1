// GetICMProfileW is looked up in gdi32 at first use, with no profile (sRGB) as its
// fallback. Under Wine 8 it exists and names the prefix's sRGB profile
// (windows\system32\spool\drivers\color\sRGB Color Space Profile.icm) for every device
// context, the file present or not; Windows names the profile chosen for the monitor in
// Color Management, or sRGB's where none is.
#include "win32/platform/DisplayProfile.h"

#include <vector>

#include "win32/platform/Scoped.h"
#include "win32/platform/Utf8.h"

namespace win32 {

namespace {

using GetIcmProfileFn = BOOL(WINAPI*)(HDC, LPDWORD, LPWSTR);

GetIcmProfileFn GetIcmProfile() {
    static const GetIcmProfileFn function = [] {
        HMODULE gdi32 = GetModuleHandleW(L"gdi32.dll");
        FARPROC proc = gdi32 ? GetProcAddress(gdi32, "GetICMProfileW") : nullptr;
        return reinterpret_cast<GetIcmProfileFn>(reinterpret_cast<void*>(proc));
    }();
    return function;
}

}  // namespace

std::string DisplayProfilePath(HWND window) {
    const GetIcmProfileFn getProfile = GetIcmProfile();
    if (!getProfile) return {};
    WindowDc dc(window);
    if (!dc) return {};
    std::vector<wchar_t> name(MAX_PATH + 1);
    DWORD size = static_cast<DWORD>(name.size());
    if (!getProfile(dc.Get(), &size, name.data())) {
        // A longer name: its size (in characters, with the nul) came back.
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size <= name.size() || size > 32768) return {};
        name.resize(size);
        if (!getProfile(dc.Get(), &size, name.data())) return {};
    }
    name.back() = L'\0';
    return Narrow(name.data());
}

}  // namespace win32
