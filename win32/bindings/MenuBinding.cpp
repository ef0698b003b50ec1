// Menus through InsertMenuItemW / SetMenuItemInfoW, each item found by its place.
#include "win32/bindings/MenuBinding.h"

#include "win32/platform/Utf8.h"

namespace win32 {

namespace {

constexpr UINT kFirstMenuId = 1000;

UINT StateOf(const toolkit::MenuItem& item) {
    return (item.Checked() ? MFS_CHECKED : MFS_UNCHECKED) | (item.Enabled() ? MFS_ENABLED : MFS_DISABLED);
}

}  // namespace

ScopedMenu MenuBar::Build() {
    entries_.clear();
    bar_ = nullptr;
    ScopedMenu bar(CreateMenu());
    if (!bar) return {};
    for (toolkit::Control* c : form_.Controls()) {
        if (c->Kind() != toolkit::ControlKind::MenuItem) continue;
        auto* item = static_cast<toolkit::MenuItem*>(c);
        if (!item->ParentItem()) Add(bar.Get(), *item);
    }
    if (entries_.empty()) return {};
    bar_ = bar.Get();
    return bar;
}

void MenuBar::Add(HMENU menu, toolkit::MenuItem& item) {
    if (!item.Visible()) return;
    const UINT position = static_cast<UINT>(GetMenuItemCount(menu));
    const UINT id = kFirstMenuId + static_cast<UINT>(entries_.size());
    std::wstring caption = Widen(item.Caption());
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    if (caption == L"-") {
        info.fMask = MIIM_FTYPE | MIIM_ID;
        info.fType = MFT_SEPARATOR;
    } else {
        info.fMask = MIIM_STRING | MIIM_ID | MIIM_STATE;
        info.dwTypeData = caption.data();
        info.fState = StateOf(item);
    }
    info.wID = id;
    ScopedMenu sub;
    if (!item.Items().empty()) {
        sub.Reset(CreatePopupMenu());
        info.fMask |= MIIM_SUBMENU;
        info.hSubMenu = sub.Get();
    }
    if (!InsertMenuItemW(menu, position, TRUE, &info)) return;
    entries_.push_back(Entry{&item, menu, position, id});
    // The menu it went into destroys it with itself.
    const HMENU items = sub.Release();
    if (items)
        for (toolkit::MenuItem* child : item.Items()) Add(items, *child);
}

const MenuBar::Entry* MenuBar::Find(const toolkit::MenuItem& item) const {
    for (const Entry& e : entries_)
        if (e.item == &item) return &e;
    return nullptr;
}

bool MenuBar::Command(UINT id) {
    for (const Entry& e : entries_) {
        if (e.id != id) continue;
        if (e.item->Enabled()) e.item->Click();
        return true;
    }
    return false;
}

void MenuBar::Changed(toolkit::MenuItem& item, const toolkit::ChangeNotice& notice) {
    if (!window_) return;
    if (notice.What == toolkit::Change::Visible) {
        // Items come and go: a new bar in place of the old, which the window then no
        // longer holds.
        ScopedMenu old(bar_);
        ScopedMenu fresh = Build();
        if (SetMenu(window_, fresh.Get())) {
            fresh.Release();
        } else {
            old.Release();  // still the window's
        }
        DrawMenuBar(window_);
        return;
    }
    const Entry* entry = Find(item);
    if (!entry) return;
    std::wstring caption = Widen(item.Caption());
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    switch (notice.What) {
    case toolkit::Change::Caption:
        info.fMask = MIIM_STRING;
        info.dwTypeData = caption.data();
        break;
    case toolkit::Change::Checked:
    case toolkit::Change::Enabled:
        info.fMask = MIIM_STATE;
        info.fState = StateOf(item);
        break;
    default:
        return;
    }
    SetMenuItemInfoW(entry->menu, entry->position, TRUE, &info);
    if (entry->menu == bar_) DrawMenuBar(window_);
}

}  // namespace win32
