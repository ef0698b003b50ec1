// A toolkit list box or file list box as a real LISTBOX: single or extended selection,
// its entries mirrored one row at a time as the change notices name them. The user's
// selection, double-clicks and mouse-button releases become the list's events.
#pragma once

#include "win32/bindings/ChildBinding.h"

namespace toolkit {
class ListBox;
}

namespace win32 {

class ListBinding : public ChildBinding {
public:
    using ChildBinding::ChildBinding;
    void WindowShown() override;
    // Every key goes to the list's key event first.
    bool OnDialogKey(WPARAM virtualKey) override;

protected:
    HWND CreateControl(HWND parent, const RECT& box, UINT id) override;
    void MirrorAll() override;
    void Mirror(const toolkit::ChangeNotice& notice) override;
    bool OnCommand(int code, LRESULT& result) override;
    bool OnControlMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
    // Styles beyond those every list has.
    virtual DWORD ExtraStyle() const { return 0; }
    // A double-click on an entry.
    virtual void DoubleClicked();

    toolkit::ListBox& List() const;

private:
    // Fills the real list and its selection, or leaves that to WindowShown.
    void Refill();
    void FillItems();
    void MirrorSelection();
    // The pointer, when it is over the list: busy while the list fills.
    void ShowFillingPointer();

    bool fillPending_ = false;  // a long list waits for its window to show
};

}  // namespace win32
