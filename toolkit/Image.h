// A picture widget. Loading reads only the picture's size (at once, or, for an image that
// loads in the background, by the binding off the window thread); the binding decodes the
// picture at the size it is drawn, so no more pixels are held than are shown, and says
// when the picture has reached the screen.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "Control.h"

namespace toolkit {

// A picture's size in pixels as its header gives it, or why it cannot be loaded.
struct PictureSize {
    int Width = 0, Height = 0;
    // A few words for a log ("cannot read", "not a picture", "too large", ...); empty
    // when the size was read.
    std::string Failure;
};

// How a picture is fitted into its box (toolkit/Fitting.h): by its longer side only (the
// show's own rule, under which a picture may overhang the box on its other side), or
// whole, so that all of it lies in the box. Neither ever enlarges a picture.
enum class FitRule { LongerSide, Whole };

// Reads pictures' sizes from their headers.
class PictureSource {
public:
    virtual ~PictureSource() = default;
    virtual PictureSize ReadSize(const std::string& path) = 0;
};

// What the binding of an image that loads in the background has read of pictures'
// headers off the window thread.
class KnownSizes {
public:
    virtual ~KnownSizes() = default;
    // The size of the picture at path, read for the file as it is now; nothing when it
    // has not been read (or the file has changed since).
    virtual std::optional<PictureSize> KnownSize(const std::string& path) = 0;
};

class Image : public Control {
public:
    Image(Form& owner, std::string name, PictureSource& pictures, Container* parent = nullptr);

    bool Stretch() const { return stretch_; }
    void SetStretch(bool on);

    // Loads the picture at path. With stretching off the widget takes the picture's
    // own size in twips. On failure the widget holds no picture, Failure() says why, and
    // false comes back. In the background (below), the size may not be known when true
    // comes back: SizePending() then says so.
    bool LoadPicture(const std::string& path);
    // Does not load the picture at path, for the reason given: the widget holds no
    // picture and the picture counts as one that cannot be loaded, as a failed load does,
    // without being read.
    void RefusePicture(const std::string& path, const std::string& reason) { Fail(path, reason); }
    void ClearPicture();

    // Whether loading leaves the reading of the picture's header to the binding, off the
    // window thread, so that no file holds the window. The picture is then on its way from
    // its load on; once its size is known, OnPictureSized is raised (the window fits it),
    // or, when it cannot be loaded, it fails as a refused load does and OnPictureArrived
    // is raised. A size the binding knows already (a picture prepared ahead) comes before
    // LoadPicture returns, without the event. Off unless the window sets it; an image
    // without a binding reads the size at once all the same.
    void SetLoadsInBackground(bool on) { loadsInBackground_ = on; }
    bool LoadsInBackground() const { return loadsInBackground_; }
    // The picture loaded last waits for its size.
    bool SizePending() const { return sizePending_; }
    std::function<void()> OnPictureSized;
    // Called by the binding: the size of the picture loaded last, read from its header
    // (its Failure says why it cannot be loaded).
    void SizeRead(const PictureSize& size);

    bool HasPicture() const { return !path_.empty(); }
    const std::string& PicturePath() const { return path_; }
    int PictureWidth() const { return pixelWidth_; }   // own size, pixels
    int PictureHeight() const { return pixelHeight_; }

    // The picture last given that cannot be shown, and why (see PictureSize::Failure);
    // both empty after a load that succeeded or a clear.
    const std::string& FailedPath() const { return failedPath_; }
    const std::string& Failure() const { return failure_; }

    // Whether the picture loaded last is still on its way to the screen: its size is being
    // read, or the image shows it and its binding has not yet said that it has been drawn
    // (or found undecodable). A hidden image whose size is known, or one without a
    // binding, has nothing on its way.
    bool PictureOnItsWay() const { return HasPicture() && Peer() && !arrived_ && (sizePending_ || Shown()); }
    // Raised once the picture on its way has arrived, or has been found undecodable: the
    // image then holds no picture, and FailedPath() and Failure() say which and why.
    std::function<void()> OnPictureArrived;
    // Called by the binding: the picture on its way has arrived (failure empty), or cannot
    // be decoded for that reason.
    void PictureArrived(const std::string& failure = {});
    // Whether a picture found undecodable is reported before the window draws the frame
    // without it (so that another can take its place unseen), instead of after.
    bool EarlyFailures() const { return earlyFailures_; }
    void SetEarlyFailures(bool on) { earlyFailures_ = on; }
    // The picture on its way is given up for the reason given: the image holds no picture
    // and the picture counts as one that cannot be loaded, as a failed load does.
    void GiveUpPicture(const std::string& reason);

    // The picture this image will probably load next, the box (twips) it will be fitted
    // into then and by which rule (toolkit/Fitting.h): the binding may decode it ahead of
    // time. An empty path names none. Loading works the same whether or not it was named
    // here.
    void SetNextPicture(const std::string& path, float boxWidth, float boxHeight,
                        FitRule rule = FitRule::LongerSide);
    // The picture after the next one, whose size decides with the next one's how the next
    // is shown (two portraits side by side): the binding reads its header ahead too, and
    // OnSizeReadAhead is raised as each of the two headers has been read. Empty names none.
    void SetPictureAfter(const std::string& path);
    const std::string& PictureAfterPath() const { return afterPath_; }
    std::function<void()> OnSizeReadAhead;
    // Called by the binding: the header of the next picture or of the one after it has
    // been read, while a picture after the next one is named.
    void SizeReadAhead();
    // The size of the picture at path, as far as it is known without reading its header
    // on the window thread: what the binding has read (the picture loaded, the next one,
    // the one after it); nothing when not read yet. An image that does not load in the
    // background, or has no binding, reads it at once.
    std::optional<PictureSize> KnownSize(const std::string& path);
    const std::string& NextPicturePath() const { return nextPath_; }
    float NextBoxWidth() const { return nextBoxWidth_; }
    float NextBoxHeight() const { return nextBoxHeight_; }
    FitRule NextFitRule() const { return nextRule_; }
    // The picture it will probably load after that one, into the same box by the same
    // rule; empty for none. The binding decodes it ahead too when the pictures take long
    // to decode beside the show's interval.
    void SetPictureAfterNext(const std::string& path);
    const std::string& PictureAfterNextPath() const { return afterNextPath_; }
    // How long each picture stays, in milliseconds (0: not told).
    void SetShowInterval(double ms);
    double ShowInterval() const { return showIntervalMs_; }

    // A soft background: the binding fills the backdrop, a box on the form (twips), around
    // the picture with a blurred and darkened copy of it, made off the window thread from
    // the picture as drawn. The next picture's backdrop is then its box.
    bool SoftBackground() const { return softBackground_; }
    void SetSoftBackground(bool on);
    void SetBackdrop(float left, float top, float width, float height);
    float BackdropLeft() const { return backdrop_[0]; }
    float BackdropTop() const { return backdrop_[1]; }
    float BackdropWidth() const { return backdrop_[2]; }
    float BackdropHeight() const { return backdrop_[3]; }

private:
    // Takes the picture at path of that size, or fails with its reason.
    bool Take(const std::string& path, PictureSize size);
    void Fail(const std::string& path, const std::string& reason);

    PictureSource& pictures_;
    bool stretch_ = false;
    bool loadsInBackground_ = false;
    bool sizePending_ = false;
    bool loading_ = false;  // inside LoadPicture: a size given now raises no event
    std::string path_;
    int pixelWidth_ = 0, pixelHeight_ = 0;
    bool arrived_ = false;
    std::string failedPath_, failure_;
    std::string nextPath_;
    std::string afterPath_;
    float nextBoxWidth_ = 0, nextBoxHeight_ = 0;
    FitRule nextRule_ = FitRule::LongerSide;
    std::string afterNextPath_;
    double showIntervalMs_ = 0;
    bool earlyFailures_ = false;
    bool softBackground_ = false;
    float backdrop_[4] = {0, 0, 0, 0};
};

}  // namespace toolkit
