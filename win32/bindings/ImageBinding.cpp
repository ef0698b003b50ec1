// Drawing of images: the picture in the drawn pixel size comes from PreparedPictures,
// decoded on its worker; an update (after the handler that changed the image) starts the
// decode, a paint blits what has arrived, and the arrival asks for one more paint.
#include "win32/bindings/ImageBinding.h"

#include <algorithm>
#include <cmath>

#include "toolkit/Fitting.h"
#include "toolkit/Form.h"
#include "toolkit/Image.h"
#include "win32/bindings/ChildBinding.h"

namespace win32 {

namespace {

double MsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

ImageBinding::ImageBinding(toolkit::Image& image, ControlHost& host)
    : image_(image), host_(host), timing_(TimingLog::FromEnvironment()),
      pictures_(worker_, [this] { Repaint(image_); }),
      worker_([this](std::uint64_t id, media::DecodedPicture picture) { pictures_.Arrived(id, std::move(picture)); }) {
    host_.RequestUpdate();  // an image bound late may show a picture already
}

std::optional<media::PictureKey> ImageBinding::DrawnKey() const {
    if (!image_.HasPicture() || !image_.Shown()) return std::nullopt;
    const RECT box = PixelBox(image_, image_.Owner().TwipsPerPixel());
    // Stretched pictures fill the box; otherwise the picture keeps its own size and the
    // box clips it.
    const int width = image_.Stretch() ? box.right - box.left : image_.PictureWidth();
    const int height = image_.Stretch() ? box.bottom - box.top : image_.PictureHeight();
    if (width <= 0 || height <= 0 || box.right <= box.left || box.bottom <= box.top) return std::nullopt;
    return media::PictureKey{image_.PicturePath(), width, height};
}

void ImageBinding::StateChanged(toolkit::Control& control, const toolkit::ChangeNotice& notice) {
    if (gone_) return;
    // What to show is settled by the update after the handler: a handler passes through
    // states that are never drawn, such as the old picture at its own size.
    host_.RequestUpdate();
    if (notice.What == toolkit::Change::NextPicture) {
        nextNamed_ = true;  // nothing on screen changes
        return;
    }
    if (notice.What == toolkit::Change::Picture) {
        // A picture loaded (or refused) while none was shown: its showing starts.
        if (!showStarted_) showStarted_ = Clock::now();
        if (!image_.HasPicture()) {
            // Refused before decoding (too large, not a picture, cannot read), or given up
            // while it decoded: a decode for it is of no more use.
            if (!image_.FailedPath().empty()) {
                const bool decoding =
                    shownKey_ && shownKey_->path == image_.FailedPath() && !pictures_.Settled(*shownKey_);
                Log("failed (" + image_.Failure() + ")", decoding ? MsSince(decodeAsked_) : 0.0, image_.FailedPath());
            }
            pictures_.ShowNothing();
            shownKey_.reset();
        }
    }
    if (!image_.HasPicture() || !image_.Shown()) {
        // The show hides the image while it loads the next picture: its showing starts.
        if (shownKey_) showStarted_ = Clock::now();
        shownKey_.reset();
    }
    if (NeedsRepaint(control, notice)) Repaint(control);
}

void ImageBinding::Update() {
    if (gone_) return;
    Sync();
    if (nextNamed_) {
        nextNamed_ = false;
        PrepareNext();
    }
    // Last: the image's handler may change it again.
    if (image_.PictureOnItsWay() && (!shownKey_ || painted_)) image_.PictureArrived();
}

bool ImageBinding::Waiting() const {
    const std::optional<media::PictureKey> key = DrawnKey();
    return key && !(key == shownKey_ && pictures_.Settled(*key));
}

void ImageBinding::Sync() {
    const std::optional<media::PictureKey> key = DrawnKey();
    if (!key || key == shownKey_) return;
    if (!showStarted_) showStarted_ = Clock::now();
    shownKey_ = key;
    painted_ = false;
    decodeAsked_ = Clock::now();
    pictures_.Show(*key);
}

void ImageBinding::PrepareNext() {
    const std::string& path = image_.NextPicturePath();
    if (path.empty()) return;
    const toolkit::PictureSize size = headers_.ReadSize(path);
    // A picture that cannot be loaded is found so again at its tick.
    if (!size.Failure.empty()) return;
    // The size the show will give it: its own size in twips, then the fit rule, then the
    // paint's rounding to pixels.
    const float tpp = image_.Owner().TwipsPerPixel();
    const toolkit::FittedSize fit =
        toolkit::FitSize(image_.NextBoxWidth(), image_.NextBoxHeight(), static_cast<float>(size.Width) * tpp,
                         static_cast<float>(size.Height) * tpp);
    int width = size.Width, height = size.Height;
    if (fit.Stretched) {
        width = static_cast<int>(std::lround(static_cast<double>(fit.Width) / tpp));
        height = static_cast<int>(std::lround(static_cast<double>(fit.Height) / tpp));
    }
    if (width > 0 && height > 0) pictures_.Prepare({path, width, height});
}

void ImageBinding::WindowGone() {
    gone_ = true;
    pictures_.Clear();
    shownKey_.reset();
}

void ImageBinding::Log(const std::string& how, double decodeMs, const std::string& path) {
    if (timing_) timing_->Picture(showStarted_ ? MsSince(*showStarted_) : 0.0, how, decodeMs, path);
    showStarted_.reset();
}

void ImageBinding::Paint(toolkit::Control&, const PaintContext& ctx) {
    // Only what the last update settled; a change since (the DPI's) waits for the next.
    if (!shownKey_ || DrawnKey() != shownKey_ || !pictures_.Settled(*shownKey_)) return;
    const auto* picture = static_cast<const DibPicture*>(pictures_.Picture(*shownKey_));
    HBITMAP bitmap = picture ? picture->Get() : nullptr;
    if (!painted_) {
        painted_ = true;
        Log(!bitmap ? std::string("failed (") + media::FailureText(pictures_.ShownFailure()) + ")"
            : pictures_.ShownWasPrepared() ? "prepared"
                                           : "waited",
            pictures_.ShownDecodeMs(), shownKey_->path);
        if (image_.PictureOnItsWay()) host_.RequestUpdate();  // the image hears of it after this paint
    }
    if (!bitmap) return;

    const RECT box = PixelBox(image_, ctx.twipsPerPixel);
    SelectObjectScope select(ctx.source, bitmap);
    BitBlt(ctx.target, box.left, box.top, std::min<LONG>(shownKey_->width, box.right - box.left),
           std::min<LONG>(shownKey_->height, box.bottom - box.top), ctx.source, 0, 0, SRCCOPY);
}

}  // namespace win32
