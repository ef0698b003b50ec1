// A toolkit tab control as a real SysTabControl32 with one tab per page in one row, and
// its pages as panels over the tab control's display area. Choosing a tab is SetTab.
#pragma once

#include "win32/bindings/PanelBinding.h"

namespace win32 {

class TabControlBinding : public ChildBinding {
public:
    using ChildBinding::ChildBinding;
    HWND ChildrenWindow(POINT& origin) override {
        origin = POINT{0, 0};
        return Window();
    }
    // The area the pages cover, in the tab control's client coordinates.
    RECT DisplayRect() const;
    void Relayout() override;

protected:
    HWND CreateControl(HWND parent, const RECT& box, UINT id) override;
    void MirrorAll() override;
    void Mirror(const toolkit::ChangeNotice& notice) override;
    bool OnNotify(NMHDR& header, LRESULT& result) override;

private:
    void PlacePages();
};

// A page: its children's boxes count from the tab control's corner.
class TabPageBinding : public PanelBinding {
public:
    using PanelBinding::PanelBinding;

protected:
    RECT Box(POINT origin) const override;
    POINT ChildOrigin() const override;

private:
    TabControlBinding* Tabs() const;
};

}  // namespace win32
