// A toolkit image drawn by its form: the picture is decoded off the window thread at the
// size it is drawn (PreparedPictures), and a paint only blits what has arrived. While a
// picture is still being decoded the image draws nothing, never an older picture. The
// picture the image names as next is prepared ahead at the size the fit rule will give it.
#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include "media/PreparedPictures.h"
#include "win32/bindings/ControlBinding.h"
#include "win32/platform/PictureWorker.h"
#include "win32/platform/TimingLog.h"
#include "win32/platform/WinPictureSource.h"

namespace toolkit {
class Image;
}

namespace win32 {

class ImageBinding : public ControlBinding {
public:
    explicit ImageBinding(toolkit::Image& image);
    void StateChanged(toolkit::Control& control, const toolkit::ChangeNotice& notice) override;
    Layer PaintLayer() const override { return Pictures; }
    void Paint(toolkit::Control& control, const PaintContext& ctx) override;
    void WindowGone() override;

    const media::PreparedPictures& Prepared() const { return pictures_; }
    const PictureWorker& Worker() const { return worker_; }
    // True while the picture the image shows is still being decoded.
    bool Waiting() override;

private:
    using Clock = std::chrono::steady_clock;
    void Sync(const toolkit::Image& image, float twipsPerPixel);
    void PrepareNext();

    toolkit::Image& image_;
    std::optional<media::PictureKey> shownKey_;  // what pictures_ was last told to show
    std::optional<Clock::time_point> showStarted_;
    bool logged_ = false;
    std::unique_ptr<TimingLog> timing_;
    WinPictureSource headers_;  // the next picture's size, as the image will read it
    media::PreparedPictures pictures_;
    PictureWorker worker_;  // last: it reports into pictures_
};

}  // namespace win32
