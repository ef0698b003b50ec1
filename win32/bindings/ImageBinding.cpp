// Drawing of images: the picture in the drawn pixel size (and its soft background) comes
// from PreparedPictures, decoded on its worker; an update (after the handler that changed
// the image) starts the decode, a paint blits what has arrived, and the arrival asks for
// one more paint, and for an update first, which tells an image that wants to know at once
// that its picture did not decode. The headers of pictures loaded in the background, and
// of the next picture, are read on the worker too.
#include "win32/bindings/ImageBinding.h"

#include <algorithm>
#include <cmath>

#include "toolkit/Fitting.h"
#include "toolkit/Form.h"
#include "toolkit/Image.h"
#include "win32/bindings/ChildBinding.h"
#include "win32/platform/DisplayProfile.h"

namespace win32 {

namespace {

double MsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// A pixel size the fit gives at least one pixel each way: a picture fitted to less than
// half a pixel in its small direction (3000 x 1 on a screen) is still drawn, one pixel thick.
int AtLeastOnePixel(double twips, float twipsPerPixel) {
    return std::max(1, static_cast<int>(std::lround(twips / twipsPerPixel)));
}

// The box a stretched picture fills, in whole pixels, at least one each way.
RECT DrawnBox(const toolkit::Image& image, float twipsPerPixel) {
    RECT box = PixelBox(image, twipsPerPixel);
    if (image.Stretch()) {
        box.right = std::max(box.right, box.left + 1);
        box.bottom = std::max(box.bottom, box.top + 1);
    }
    return box;
}

// A header's size as the image takes it.
toolkit::PictureSize SizeOf(const media::HeaderSize& size) {
    if (size.failure != media::Failure::None) return {0, 0, media::FailureText(size.failure)};
    return {size.width, size.height, {}};
}

}  // namespace

ImageBinding::ImageBinding(toolkit::Image& image, ControlHost& host)
    : image_(image), host_(host), timing_(TimingLog::FromEnvironment()),
      pictures_(worker_,
                [this] {
                    Repaint(image_);
                    if (image_.EarlyFailures()) host_.RequestUpdate();  // before that paint
                },
                [this] { host_.RequestUpdate(); },
                [this] {
                    readAhead_ = true;
                    host_.RequestUpdate();
                }),
      worker_([this](std::uint64_t id, media::DecodedPicture picture) { pictures_.Arrived(id, std::move(picture)); }) {
    host_.RequestUpdate();  // an image bound late may show a picture already
}

std::optional<media::PictureKey> ImageBinding::DrawnKey() const {
    if (!image_.HasPicture() || image_.SizePending() || !image_.Shown()) return std::nullopt;
    const RECT box = DrawnBox(image_, image_.Owner().TwipsPerPixel());
    // Stretched pictures fill the box; otherwise the picture keeps its own size and the
    // box clips it.
    const int width = image_.Stretch() ? box.right - box.left : image_.PictureWidth();
    const int height = image_.Stretch() ? box.bottom - box.top : image_.PictureHeight();
    if (width <= 0 || height <= 0 || box.right <= box.left || box.bottom <= box.top) return std::nullopt;
    media::PictureKey key{image_.PicturePath(), width, height};
    if (image_.SoftBackground()) {
        const RECT back = BackdropBox(image_.Owner().TwipsPerPixel());
        key.backWidth = std::max<LONG>(0, back.right - back.left);
        key.backHeight = std::max<LONG>(0, back.bottom - back.top);
    }
    return key;
}

RECT ImageBinding::BackdropBox(float twipsPerPixel) const {
    auto px = [twipsPerPixel](float twips) {
        return static_cast<LONG>(std::lround(static_cast<double>(twips) / twipsPerPixel));
    };
    const LONG left = px(image_.BackdropLeft()), top = px(image_.BackdropTop());
    return RECT{left, top, left + px(image_.BackdropWidth()), top + px(image_.BackdropHeight())};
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
        // Each picture loaded starts a showing of its own (its size coming later is the
        // same showing); one refused while none was shown starts its showing too.
        if ((image_.HasPicture() && !answering_) || !showStarted_) showStarted_ = Clock::now();
        if (image_.SizePending()) {
            AskSize();
            if (!image_.SizePending()) return;  // given at once: its own notice did the rest
        }
        if (!image_.HasPicture()) {
            // Refused by its header (too large, not a picture, cannot read), or given up
            // while its header was read or it decoded: a job for it is of no more use.
            if (!image_.FailedPath().empty() && !reporting_) {
                double ms = 0;  // what its header read or decode took, or has taken
                if (answering_)
                    ms = answeredMs_;
                else if (sizeAsked_)
                    ms = MsSince(*sizeAsked_);
                else if (shownKey_ && shownKey_->path == image_.FailedPath() && !pictures_.Settled(*shownKey_))
                    ms = MsSince(decodeAsked_);
                Log("failed (" + image_.Failure() + ")", ms, image_.FailedPath());
            }
            sizeAsked_.reset();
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

void ImageBinding::AskSize() {
    const std::string path = image_.PicturePath();
    if (const std::optional<media::HeaderSize> size = pictures_.KnownSize(path)) {
        Answer(*size);  // read with the preparation: before LoadPicture returns
        return;
    }
    sizeAsked_ = Clock::now();
    pictures_.ReadSize(path);
}

void ImageBinding::Answer(const media::HeaderSize& size) {
    answering_ = true;
    answeredMs_ = size.readMs;
    sizeAsked_.reset();
    image_.SizeRead(SizeOf(size));
    answering_ = false;
}

std::optional<toolkit::PictureSize> ImageBinding::KnownSize(const std::string& path) {
    if (gone_) return std::nullopt;
    const std::optional<media::HeaderSize> size = pictures_.KnownSize(path);
    if (!size) return std::nullopt;
    return SizeOf(*size);
}

void ImageBinding::Update() {
    if (gone_) return;
    // The size read on the worker has come: the image's handler fits the picture.
    if (image_.SizePending())
        if (const std::optional<media::HeaderSize> size = pictures_.KnownSize(image_.PicturePath())) Answer(*size);
    // A size read ahead has come: the window may now decide how it shows the next picture.
    if (readAhead_) {
        readAhead_ = false;
        image_.SizeReadAhead();
    }
    Sync();
    if (nextNamed_) {
        nextNamed_ = false;
        PrepareNext();
    }
    // Last: the image's handler may change it again.
    if (!image_.PictureOnItsWay() || image_.SizePending()) return;
    const bool failed = shownKey_ && pictures_.Settled(*shownKey_) && !pictures_.Picture(*shownKey_);
    if (failed && image_.EarlyFailures()) {
        // Before the frame without it is drawn: another picture may take its place unseen.
        const std::string reason = media::FailureText(pictures_.ShownFailure());
        if (!painted_) {
            painted_ = true;
            Log("failed (" + reason + ")", pictures_.ShownDecodeMs(), shownKey_->path);
        }
        reporting_ = true;
        image_.PictureArrived(reason);
        reporting_ = false;
    } else if (!shownKey_ || painted_) {
        image_.PictureArrived();
    }
}

bool ImageBinding::Waiting() const {
    // A picture whose size is still being read is on its way as much as one decoding.
    if (image_.SizePending()) return true;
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
    // The monitor the window is on now: its colours for this picture and those after.
    worker_.SetDisplayProfile(DisplayProfilePath(host_.Window()));
    pictures_.Show(*key);
}

void ImageBinding::PrepareNext() {
    pictures_.SetInterval(image_.ShowInterval());
    const std::string& path = image_.NextPicturePath();
    if (path.empty()) {
        pictures_.ReadAhead({});
        return;
    }
    // The size the show will give it, from its header read on the worker: its own size in
    // twips, then the fit rule, then the paint's rounding to pixels; its soft background
    // that of its box. The picture after it goes into the same box.
    const float tpp = image_.Owner().TwipsPerPixel();
    const toolkit::FitRule rule = image_.NextFitRule();
    const float boxWidth = image_.NextBoxWidth(), boxHeight = image_.NextBoxHeight();
    const bool soft = image_.SoftBackground();
    const media::PreparedPictures::Fit fit = [tpp, rule, boxWidth, boxHeight, soft](media::PictureKey& key) {
        const toolkit::FittedSize fitted = toolkit::FitSize(rule, boxWidth, boxHeight,
                                                            static_cast<float>(key.width) * tpp,
                                                            static_cast<float>(key.height) * tpp);
        if (fitted.Stretched) {
            key.width = AtLeastOnePixel(fitted.Width, tpp);
            key.height = AtLeastOnePixel(fitted.Height, tpp);
        }
        if (soft) {
            key.backWidth = static_cast<int>(std::lround(static_cast<double>(boxWidth) / tpp));
            key.backHeight = static_cast<int>(std::lround(static_cast<double>(boxHeight) / tpp));
        }
    };
    pictures_.Prepare(path, fit);
    pictures_.ReadAhead(image_.PictureAfterPath());  // after the next picture's own header
    pictures_.PrepareAfter(image_.PictureAfterNextPath(), fit);
}

void ImageBinding::WindowGone() {
    gone_ = true;
    pictures_.Clear();
    shownKey_.reset();
}

void ImageBinding::Log(const std::string& how, double decodeMs, const std::string& path, const std::string& colours) {
    if (timing_) timing_->Picture(showStarted_ ? MsSince(*showStarted_) : 0.0, how, decodeMs, path, colours);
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
            pictures_.ShownDecodeMs(), shownKey_->path, bitmap ? pictures_.ShownColours() : std::string());
        if (image_.PictureOnItsWay()) host_.RequestUpdate();  // the image hears of it after this paint
    }
    if (!bitmap) return;

    if (HBITMAP background = picture->Background()) {
        // Under the picture, over its whole backdrop.
        const RECT back = BackdropBox(ctx.twipsPerPixel);
        SelectObjectScope selectBack(ctx.source, background);
        BitBlt(ctx.target, back.left, back.top, std::min<LONG>(shownKey_->backWidth, back.right - back.left),
               std::min<LONG>(shownKey_->backHeight, back.bottom - back.top), ctx.source, 0, 0, SRCCOPY);
    }
    const RECT box = DrawnBox(image_, ctx.twipsPerPixel);
    SelectObjectScope select(ctx.source, bitmap);
    BitBlt(ctx.target, box.left, box.top, std::min<LONG>(shownKey_->width, box.right - box.left),
           std::min<LONG>(shownKey_->height, box.bottom - box.top), ctx.source, 0, 0, SRCCOPY);
}

}  // namespace win32
