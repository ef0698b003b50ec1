// A toolkit image drawn by its form: the picture is decoded at the size it is drawn
// and kept, one bitmap per image, until the picture, its size or its visibility changes.
#pragma once

#include <string>

#include "win32/bindings/control_binding.h"
#include "win32/scoped.h"

namespace win32 {

class ImageBinding : public ControlBinding {
public:
    void StateChanged(toolkit::Control& control, const toolkit::ChangeNotice& notice) override;
    Layer PaintLayer() const override { return Pictures; }
    void Paint(toolkit::Control& control, const PaintContext& ctx) override;
    void WindowGone() override { Drop(); }

private:
    void Drop();
    void Decode(const std::string& path, int width, int height);

    // What the held bitmap (or the failed decode) was made for.
    std::string path_;
    int width_ = 0, height_ = 0;
    bool decoded_ = false;
    ScopedBitmap bitmap_;  // empty when the decode failed
};

}  // namespace win32
