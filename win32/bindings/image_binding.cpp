// Drawing of images: decode once per picture and drawn size, then one BitBlt per paint.
#include "win32/bindings/image_binding.h"

#include <algorithm>
#include <cstring>

#include "toolkit/Image.h"
#include "win32/pictures.h"

namespace win32 {

void ImageBinding::StateChanged(toolkit::Control& control, const toolkit::ChangeNotice& notice) {
    auto& image = static_cast<toolkit::Image&>(control);
    // Hiding or clearing lets go of the pixels. A reload of the same file always passes
    // through a hide (the show hides the image before loading), so it decodes anew.
    if (!image.Shown() || !image.HasPicture() || image.PicturePath() != path_) Drop();
    if (NeedsRepaint(control, notice)) Repaint(control);
}

void ImageBinding::Drop() {
    bitmap_.Reset();
    path_.clear();
    width_ = height_ = 0;
    decoded_ = false;
}

void ImageBinding::Decode(const std::string& path, int width, int height) {
    Drop();
    path_ = path;
    width_ = width;
    height_ = height;
    decoded_ = true;  // a failure is remembered too, so repaints do not retry it

    Bitmap pixels;
    if (!DecodePicture(path, width, height, pixels)) return;
    if (pixels.width != width || pixels.height != height ||
        pixels.pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
        return;

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down, as the decoder delivers rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    ScopedBitmap dib(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!dib || !bits) return;
    std::memcpy(bits, pixels.pixels.data(), pixels.pixels.size() * sizeof(std::uint32_t));
    bitmap_ = std::move(dib);
}

void ImageBinding::Paint(toolkit::Control& control, const PaintContext& ctx) {
    auto& image = static_cast<toolkit::Image&>(control);
    if (!image.HasPicture()) return;
    const RECT box = PixelBox(image, ctx.twipsPerPixel);
    const int boxWidth = box.right - box.left, boxHeight = box.bottom - box.top;
    // Stretched pictures fill the box; otherwise the picture keeps its own size and the
    // box clips it.
    const int width = image.Stretch() ? boxWidth : image.PictureWidth();
    const int height = image.Stretch() ? boxHeight : image.PictureHeight();
    if (width <= 0 || height <= 0 || boxWidth <= 0 || boxHeight <= 0) return;

    if (!decoded_ || path_ != image.PicturePath() || width_ != width || height_ != height)
        Decode(image.PicturePath(), width, height);
    if (!bitmap_) return;

    SelectObjectScope select(ctx.source, bitmap_.Get());
    BitBlt(ctx.target, box.left, box.top, std::min(width, boxWidth), std::min(height, boxHeight),
           ctx.source, 0, 0, SRCCOPY);
}

}  // namespace win32
