// A toolkit frame as a panel: a group box edge with its caption when it has a border,
// nothing but the dialog colour when it has none.
#pragma once

#include "win32/bindings/PanelBinding.h"

namespace win32 {

class FrameBinding : public PanelBinding {
public:
    using PanelBinding::PanelBinding;

protected:
    void PaintDecoration(HDC dc, const RECT& client) override;
};

}  // namespace win32
