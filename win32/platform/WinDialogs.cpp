// Message boxes with OK only, and the input box: a dialog template built in memory with
// the prompt, OK and Cancel beside it and the edit field below, in the owner's dialog
// font at its DPI, centred where the system centres dialogs.
#include "win32/platform/WinDialogs.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "toolkit/Form.h"
#include "win32/platform/Dpi.h"
#include "win32/platform/Scoped.h"
#include "win32/platform/Utf8.h"

namespace win32 {

namespace {

HWND OwnerWindow(const toolkit::Form* owner) {
    return owner ? reinterpret_cast<HWND>(owner->Handle()) : nullptr;
}

constexpr WORD kPromptId = 100;
constexpr WORD kEditId = 101;

// Builds a DLGTEMPLATE and its items in dialog units, each part DWORD-aligned as the
// format asks.
class DialogTemplate {
public:
    // The dialog's font: face and size in points, as the dialog manager converts them at
    // the system's DPI.
    DialogTemplate(DWORD style, short cx, short cy, const wchar_t* face, WORD points) {
        Align();
        Add32(style | DS_SETFONT);
        Add32(0);         // extended style
        count_ = bytes_.size();
        Add16(0);         // item count, filled in by Item
        Add16(0);         // x, y: DS_CENTER places it
        Add16(0);
        Add16(static_cast<WORD>(cx));
        Add16(static_cast<WORD>(cy));
        Add16(0);         // no menu
        Add16(0);         // the standard dialog class
        AddText(L"");     // the title is set when the dialog opens
        Add16(points);    // point size, then the face
        AddText(face);
    }
    // An item of a predefined class (0x0080 button, 0x0081 edit, 0x0082 static).
    void Item(WORD atom, WORD id, DWORD style, short x, short y, short cx, short cy, const wchar_t* text) {
        Align();
        Add32(style | WS_CHILD | WS_VISIBLE);
        Add32(0);
        for (short v : {x, y, cx, cy}) Add16(static_cast<WORD>(v));
        Add16(id);
        Add16(0xFFFF);
        Add16(atom);
        AddText(text);
        Add16(0);  // no creation data
        WORD* count = reinterpret_cast<WORD*>(bytes_.data() + count_);
        ++*count;
    }
    const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(bytes_.data()); }

private:
    void Align() {
        while (bytes_.size() % 4) bytes_.push_back(0);
    }
    void Add16(WORD v) {
        bytes_.push_back(static_cast<std::uint8_t>(v));
        bytes_.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    void Add32(DWORD v) {
        Add16(static_cast<WORD>(v));
        Add16(static_cast<WORD>(v >> 16));
    }
    void AddText(const wchar_t* text) {
        for (; *text; ++text) Add16(*text);
        Add16(0);
    }

    std::vector<std::uint8_t> bytes_;
    size_t count_ = 0;
};

struct InputBoxState {
    std::wstring prompt, title, answer;
    HFONT font;  // the owner's font, for every control of the box
};

INT_PTR CALLBACK InputBoxProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_INITDIALOG: {
        SetWindowLongPtrW(dialog, DWLP_USER, lp);
        const auto* state = reinterpret_cast<const InputBoxState*>(lp);
        SetWindowTextW(dialog, state->title.c_str());
        // The template's whole points come close; the text takes the window's font exactly.
        if (state->font) {
            for (HWND item = GetWindow(dialog, GW_CHILD); item; item = GetWindow(item, GW_HWNDNEXT))
                SendMessageW(item, WM_SETFONT, reinterpret_cast<WPARAM>(state->font), FALSE);
        }
        SetDlgItemTextW(dialog, kPromptId, state->prompt.c_str());
        SetFocus(GetDlgItem(dialog, kEditId));
        return FALSE;  // the focus is set
    }
    case WM_COMMAND:
        if (LOWORD(wp) == IDOK) {
            auto* state = reinterpret_cast<InputBoxState*>(GetWindowLongPtrW(dialog, DWLP_USER));
            HWND edit = GetDlgItem(dialog, kEditId);
            std::wstring text(static_cast<size_t>(GetWindowTextLengthW(edit)) + 1, L'\0');
            text.resize(static_cast<size_t>(GetWindowTextW(edit, text.data(), static_cast<int>(text.size()))));
            state->answer = text;
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (LOWORD(wp) == IDCANCEL) {  // Cancel, Escape and the close box
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        break;
    default:
        break;
    }
    return FALSE;
}

}  // namespace

void WinDialogs::ShowMessage(const toolkit::Form* owner, const std::string& text, const std::string& title,
                             toolkit::MessageIcon icon) {
    UINT type = MB_OK;
    switch (icon) {
    case toolkit::MessageIcon::None: break;
    case toolkit::MessageIcon::Information: type |= MB_ICONINFORMATION; break;
    case toolkit::MessageIcon::Warning: type |= MB_ICONWARNING; break;
    case toolkit::MessageIcon::Error: type |= MB_ICONERROR; break;
    }
    MessageBoxW(OwnerWindow(owner), Widen(text).c_str(), Widen(title).c_str(), type);
}

bool WinDialogs::AskYesNo(const toolkit::Form* owner, const std::string& text, const std::string& title) {
    return MessageBoxW(OwnerWindow(owner), Widen(text).c_str(), Widen(title).c_str(),
                       MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

std::optional<std::string> WinDialogs::InputBox(const toolkit::Form* owner, const std::string& prompt,
                                                const std::string& title) {
    // The owner's dialog font (the system's message font at the owner's DPI), which the
    // dialog manager takes in whole points at the system's DPI.
    HWND ownerWindow = OwnerWindow(owner);
    const LOGFONTW font = MessageFont(ownerWindow ? WindowDpi(ownerWindow) : SystemDpi());
    const int points = std::max(1, MulDiv(std::abs(font.lfHeight), 72, SystemDpi()));
    ScopedFont exact(CreateFontIndirectW(&font));

    // The prompt on the left, OK and Cancel on the right, the field along the bottom.
    DialogTemplate tmpl(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER, 241, 97, font.lfFaceName,
                        static_cast<WORD>(points));
    tmpl.Item(0x0082, kPromptId, SS_LEFT | SS_NOPREFIX, 7, 7, 170, 60, L"");
    tmpl.Item(0x0080, IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 184, 7, 50, 14, L"OK");
    tmpl.Item(0x0080, IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 184, 25, 50, 14, L"Cancel");
    tmpl.Item(0x0081, kEditId, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 7, 76, 227, 13, L"");

    InputBoxState state{Widen(prompt), Widen(title), {}, exact.Get()};
    const INT_PTR result = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), tmpl.Get(), ownerWindow,
                                                   InputBoxProc, reinterpret_cast<LPARAM>(&state));
    if (result != IDOK) return std::nullopt;
    return Narrow(state.answer);
}

}  // namespace win32
