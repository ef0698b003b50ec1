// Control names as global atoms in a window property; atoms are shared by every process
// of the session, so another program can read them with GetPropW and GlobalGetAtomNameW.
#include "win32/platform/ControlNames.h"

#include "win32/platform/Utf8.h"

namespace win32 {

namespace {

constexpr wchar_t kProperty[] = L"LumoraControlName";
constexpr wchar_t kFillingProperty[] = L"LumoraFilling";

struct Search {
    std::wstring name;
    HWND found = nullptr;
};

BOOL CALLBACK MatchName(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<Search*>(param);
    const ATOM atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(GetPropW(window, kProperty)));
    if (!atom) return TRUE;
    wchar_t text[256];
    const UINT length = GlobalGetAtomNameW(atom, text, 256);
    if (length == search->name.size() && search->name.compare(0, length, text, length) == 0) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

void NameControlWindow(HWND window, const std::string& name) {
    UnnameControlWindow(window);
    // Atom names are at most 255 characters; a longer name is not findable.
    const ATOM atom = GlobalAddAtomW(Widen(name).c_str());
    if (atom && !SetPropW(window, kProperty, reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(atom))))
        GlobalDeleteAtom(atom);
}

void UnnameControlWindow(HWND window) {
    const ATOM atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(RemovePropW(window, kProperty)));
    if (atom) GlobalDeleteAtom(atom);
    RemovePropW(window, kFillingProperty);
}

void MarkControlWindowFilling(HWND window, bool filling) {
    if (filling)
        SetPropW(window, kFillingProperty, reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(1)));
    else
        RemovePropW(window, kFillingProperty);
}

bool ControlWindowFilling(HWND window) { return GetPropW(window, kFillingProperty) != nullptr; }

std::string ControlWindowName(HWND window) {
    const ATOM atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(GetPropW(window, kProperty)));
    if (!atom) return {};
    wchar_t text[256];
    const UINT length = GlobalGetAtomNameW(atom, text, 256);
    return Narrow(text, static_cast<int>(length));
}

HWND FindControlWindow(HWND root, const std::string& name) {
    Search search{Widen(name)};
    EnumChildWindows(root, MatchName, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

}  // namespace win32
