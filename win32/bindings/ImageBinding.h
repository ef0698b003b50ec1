// A toolkit image drawn by its form: the picture is decoded off the window thread at the
// size it is drawn (PreparedPictures), with its soft background when the image has one,
// and a paint only blits what has arrived. While a
// picture is still being decoded the image draws nothing, never an older picture. The
// picture the image names as next is prepared ahead at the size the fit rule will give it.
// The size of a picture loaded in the background is read off the window thread as well,
// or known from the preparation.
// Once the picture the image waits for has been painted (or found undecodable), the image
// is told that it has arrived.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "media/PreparedPictures.h"
#include "toolkit/Image.h"
#include "win32/bindings/ControlBinding.h"
#include "win32/platform/PictureWorker.h"
#include "win32/platform/TimingLog.h"

namespace win32 {

class ControlHost;

class ImageBinding : public ControlBinding, public toolkit::KnownSizes {
public:
    ImageBinding(toolkit::Image& image, ControlHost& host);
    void StateChanged(toolkit::Control& control, const toolkit::ChangeNotice& notice) override;
    Layer PaintLayer() const override { return Pictures; }
    void Paint(toolkit::Control& control, const PaintContext& ctx) override;
    void WindowGone() override;
    // Starts, takes or cancels the decodes of what the image shows and names as next; then
    // tells the image when the picture it waits for has reached the screen.
    void Update() override;
    // True while the picture the image is to draw now has not been decoded, or its size
    // not yet read.
    bool Waiting() const override;
    // What the worker has read of the headers of the picture shown, the next one and the
    // one after it.
    std::optional<toolkit::PictureSize> KnownSize(const std::string& path) override;

    const media::PreparedPictures& Prepared() const { return pictures_; }
    const PictureWorker& Worker() const { return worker_; }

private:
    using Clock = std::chrono::steady_clock;
    // The picture and pixel size the image is to draw now, if any.
    std::optional<media::PictureKey> DrawnKey() const;
    // The image's backdrop in whole pixels of the form, as PixelBox rounds a control's box.
    RECT BackdropBox(float twipsPerPixel) const;
    void Sync();
    void PrepareNext();
    // The image waits for its picture's size: given at once when known, else read.
    void AskSize();
    void Answer(const media::HeaderSize& size);
    // The timing log's line for the picture of this showing; the next showing starts.
    void Log(const std::string& how, double decodeMs, const std::string& path, const std::string& colours = {});

    toolkit::Image& image_;
    ControlHost& host_;
    std::optional<media::PictureKey> shownKey_;  // what pictures_ was last told to show
    bool painted_ = false;                       // shownKey_ has reached the screen
    bool nextNamed_ = false;                     // the next picture changed since the update
    bool readAhead_ = false;                     // a header read ahead has come: the image hears of it
    bool gone_ = false;
    bool reporting_ = false;                     // telling the image of a failure logged already
    std::optional<Clock::time_point> showStarted_;  // when the showing of a picture began
    Clock::time_point decodeAsked_;                 // when shownKey_ was asked for
    std::optional<Clock::time_point> sizeAsked_;    // when the size the image waits for was asked
    bool answering_ = false;                        // the image is being given its size
    double answeredMs_ = 0;                         // how long that size took to read
    std::unique_ptr<TimingLog> timing_;
    media::PreparedPictures pictures_;
    PictureWorker worker_;  // last: it reports into pictures_
};

}  // namespace win32
