// The form's menu bar, made from its MenuItem controls: items without a parent item
// make up the bar, an item with items opens them as its menu. Captions, check marks and
// enabled state are mirrored; a visible change builds the bar again. Choosing an item is
// its Click.
#pragma once

#include <windows.h>

#include <vector>

#include "toolkit/Form.h"
#include "toolkit/Menu.h"
#include "win32/bindings/ControlBinding.h"
#include "win32/platform/Scoped.h"

namespace win32 {

class MenuBar {
public:
    explicit MenuBar(toolkit::Form& form) : form_(form) {}
    MenuBar(const MenuBar&) = delete;
    MenuBar& operator=(const MenuBar&) = delete;

    // Builds the bar from the form's items; empty when the form has none. The bar is the
    // caller's until a window takes it (release it then): the window destroys it with
    // itself.
    ScopedMenu Build();
    // The bar now belongs to window (null: the window is gone).
    void Attach(HWND window) { window_ = window; }
    // A WM_COMMAND from the menu: the item's Click. False when id is no item's.
    bool Command(UINT id);
    void Changed(toolkit::MenuItem& item, const toolkit::ChangeNotice& notice);

private:
    struct Entry {
        toolkit::MenuItem* item;
        HMENU menu;  // the menu that holds it
        UINT position;
        UINT id;
    };
    void Add(HMENU menu, toolkit::MenuItem& item);
    const Entry* Find(const toolkit::MenuItem& item) const;

    toolkit::Form& form_;
    HWND window_ = nullptr;
    HMENU bar_ = nullptr;
    std::vector<Entry> entries_;
};

class MenuItemBinding : public ControlBinding {
public:
    explicit MenuItemBinding(MenuBar& bar) : bar_(&bar) {}
    void StateChanged(toolkit::Control& control, const toolkit::ChangeNotice& notice) override {
        if (bar_) bar_->Changed(static_cast<toolkit::MenuItem&>(control), notice);
    }
    void WindowGone() override { bar_ = nullptr; }

private:
    MenuBar* bar_;
};

}  // namespace win32
