// Drawing of images: the picture in the drawn pixel size comes from PreparedPictures,
// decoded on its worker; a paint blits it, and its arrival asks for one more paint.
#include "win32/bindings/ImageBinding.h"

#include <algorithm>
#include <cmath>

#include "toolkit/Fitting.h"
#include "toolkit/Form.h"
#include "toolkit/Image.h"

namespace win32 {

namespace {

// The picture and pixel size the image draws now, if it draws any.
std::optional<media::PictureKey> DrawnKey(const toolkit::Image& image, float twipsPerPixel) {
    if (!image.HasPicture() || !image.Shown()) return std::nullopt;
    const RECT box = PixelBox(image, twipsPerPixel);
    // Stretched pictures fill the box; otherwise the picture keeps its own size and the
    // box clips it.
    const int width = image.Stretch() ? box.right - box.left : image.PictureWidth();
    const int height = image.Stretch() ? box.bottom - box.top : image.PictureHeight();
    if (width <= 0 || height <= 0 || box.right <= box.left || box.bottom <= box.top) return std::nullopt;
    return media::PictureKey{image.PicturePath(), width, height};
}

}  // namespace

ImageBinding::ImageBinding(toolkit::Image& image)
    : image_(image), timing_(TimingLog::FromEnvironment()),
      pictures_(worker_, [this] { Repaint(image_); }),
      worker_([this](std::uint64_t id, media::DecodedPicture picture) { pictures_.Arrived(id, std::move(picture)); }) {}

void ImageBinding::StateChanged(toolkit::Control& control, const toolkit::ChangeNotice& notice) {
    if (notice.What == toolkit::Change::NextPicture) {
        PrepareNext();  // nothing on screen changes
        return;
    }
    // What to show is settled at the paint (or before a preparation): a handler passes
    // through states that are never drawn, such as the old picture at its own size.
    if (!image_.HasPicture() || !image_.Shown()) {
        // The show hides the image while it loads the next picture: its showing starts.
        if (shownKey_) showStarted_ = Clock::now();
        shownKey_.reset();
    }
    if (NeedsRepaint(control, notice)) Repaint(control);
}

bool ImageBinding::Waiting() {
    Sync(image_, image_.Owner().TwipsPerPixel());
    return shownKey_ && !pictures_.Settled(*shownKey_);
}

void ImageBinding::Sync(const toolkit::Image& image, float twipsPerPixel) {
    const std::optional<media::PictureKey> key = DrawnKey(image, twipsPerPixel);
    if (!key || key == shownKey_) return;
    if (!showStarted_) showStarted_ = Clock::now();
    shownKey_ = key;
    logged_ = false;
    pictures_.Show(*key);
}

void ImageBinding::PrepareNext() {
    // The shown picture first: it may be the one prepared last time.
    Sync(image_, image_.Owner().TwipsPerPixel());
    const std::string& path = image_.NextPicturePath();
    int width = 0, height = 0;
    // A picture that cannot be loaded is found so again at its tick.
    if (path.empty() || !headers_.ReadSize(path, width, height)) return;
    // The size the show will give it: its own size in twips, then the fit rule, then the
    // paint's rounding to pixels.
    const float tpp = image_.Owner().TwipsPerPixel();
    const toolkit::FittedSize fit = toolkit::FitSize(image_.NextBoxWidth(), image_.NextBoxHeight(),
                                                     static_cast<float>(width) * tpp, static_cast<float>(height) * tpp);
    if (fit.Stretched) {
        width = static_cast<int>(std::lround(static_cast<double>(fit.Width) / tpp));
        height = static_cast<int>(std::lround(static_cast<double>(fit.Height) / tpp));
    }
    if (width > 0 && height > 0) pictures_.Prepare({path, width, height});
}

void ImageBinding::WindowGone() {
    pictures_.Clear();
    shownKey_.reset();
}

void ImageBinding::Paint(toolkit::Control&, const PaintContext& ctx) {
    Sync(image_, ctx.twipsPerPixel);  // the DPI may have changed since
    if (!shownKey_ || !pictures_.Settled(*shownKey_)) return;
    const auto* picture = static_cast<const DibPicture*>(pictures_.Picture(*shownKey_));
    HBITMAP bitmap = picture ? picture->Get() : nullptr;
    if (timing_ && !logged_ && showStarted_) {
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - *showStarted_).count();
        const std::string how = !bitmap ? std::string("failed (") + media::FailureText(pictures_.ShownFailure()) + ")"
                                : pictures_.ShownWasPrepared() ? "prepared"
                                                               : "waited";
        timing_->Picture(ms, how, pictures_.ShownDecodeMs(), shownKey_->path);
    }
    logged_ = true;
    showStarted_.reset();
    if (!bitmap) return;

    const RECT box = PixelBox(image_, ctx.twipsPerPixel);
    SelectObjectScope select(ctx.source, bitmap);
    BitBlt(ctx.target, box.left, box.top, std::min<LONG>(shownKey_->width, box.right - box.left),
           std::min<LONG>(shownKey_->height, box.bottom - box.top), ctx.source, 0, 0, SRCCOPY);
}

}  // namespace win32
