// SysTabControl32 mirroring: the captions as its items, the current tab as its selection
// (TCM_SETCURSEL sends no notification); TCN_SELCHANGE is the user's choice.
#include "win32/bindings/TabBinding.h"

#include <commctrl.h>

#include "toolkit/Frame.h"
#include "win32/platform/Utf8.h"

namespace win32 {

namespace {

toolkit::TabControl& Tabs(toolkit::Control& c) { return static_cast<toolkit::TabControl&>(c); }

}  // namespace

HWND TabControlBinding::CreateControl(HWND parent, const RECT& box, UINT id) {
    static const bool registered = [] {
        INITCOMMONCONTROLSEX init{sizeof(init), ICC_TAB_CLASSES};
        return InitCommonControlsEx(&init) != FALSE;
    }();
    (void)registered;
    // The pages are children of the tab control: it must not paint over them.
    return CreateWindowExW(WS_EX_CONTROLPARENT, WC_TABCONTROLW, L"",
                           WS_CHILD | WS_TABSTOP | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, box.left, box.top,
                           box.right - box.left, box.bottom - box.top, parent,
                           reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
}

void TabControlBinding::MirrorAll() {
    HWND tabs = Window();
    toolkit::TabControl& control = Tabs(control_);
    for (int i = 0; i < control.TabCount(); ++i) {
        std::wstring caption = Widen(control.TabCaption(i));
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = caption.data();
        SendMessageW(tabs, TCM_INSERTITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    }
    SendMessageW(tabs, TCM_SETCURSEL, static_cast<WPARAM>(control.Tab()), 0);
}

void TabControlBinding::Mirror(const toolkit::ChangeNotice& notice) {
    if (notice.What == toolkit::Change::Checked) {
        SendMessageW(Window(), TCM_SETCURSEL, static_cast<WPARAM>(Tabs(control_).Tab()), 0);
        // A control of the page just hidden keeps the focus unless given another: the tabs
        // take it, as after a click on a tab (Ctrl+Tab from inside a page).
        HWND focus = GetFocus();
        if (focus && IsChild(Window(), focus) && !IsWindowVisible(focus)) SetFocus(Window());
    }
    if (notice.What == toolkit::Change::Bounds) PlacePages();
}

void TabControlBinding::Relayout() {
    ChildBinding::Relayout();
    PlacePages();  // the tabs' height follows the font
}

void TabControlBinding::PlacePages() {
    toolkit::TabControl& control = Tabs(control_);
    for (int i = 0; i < control.TabCount(); ++i) {
        if (auto* page = dynamic_cast<ChildBinding*>(control.Page(i).Peer())) page->Relayout();
    }
}

RECT TabControlBinding::DisplayRect() const {
    RECT r{};
    if (!Window()) return r;
    GetClientRect(Window(), &r);
    SendMessageW(Window(), TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&r));
    return r;
}

bool TabControlBinding::OnNotify(NMHDR& header, LRESULT&) {
    if (header.code != TCN_SELCHANGE) return false;
    Tabs(control_).SetTab(static_cast<int>(SendMessageW(Window(), TCM_GETCURSEL, 0, 0)));
    return true;
}

TabControlBinding* TabPageBinding::Tabs() const {
    toolkit::Container* tabs = control_.Parent();
    return tabs ? dynamic_cast<TabControlBinding*>(tabs->Peer()) : nullptr;
}

RECT TabPageBinding::Box(POINT) const {
    const TabControlBinding* tabs = Tabs();
    return tabs ? tabs->DisplayRect() : RECT{};
}

POINT TabPageBinding::ChildOrigin() const {
    const RECT r = Box(POINT{});
    return POINT{r.left, r.top};
}

}  // namespace win32
