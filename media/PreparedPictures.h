// Which pictures of one image are decoded, and which held picture may be drawn: the one
// it shows and the one prepared for next, both decoded at the size they are drawn by a
// job runner (the platform's worker thread; a fake in the tests). The policy runs on
// the window thread only; it never decodes.
//
//   PreparedPictures pictures(jobs, [&] { redraw(); });
//   pictures.Show({path, w, h});          // the image now shows this: taken from what was
//                                         // prepared when the file is unchanged, else decoded
//   if (auto* p = pictures.Picture({path, w, h})) draw(*p);   // in the paint
//   pictures.Prepare({nextPath, nw, nh}); // what will probably be shown next
//   jobs report:  pictures.Arrived(id, std::move(decoded));
//
// At most one picture is decoded at a time and at most two are held: the shown one and
// the next one (or the decode in progress).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "media/Picture.h"

namespace media {

// What identifies a file's content without reading it: its size and last-write time.
// Both zero when the file cannot be found.
struct FileStamp {
    std::uint64_t size = 0;
    std::uint64_t writeTime = 0;
    bool operator==(const FileStamp& o) const { return size == o.size && writeTime == o.writeTime; }
    bool operator!=(const FileStamp& o) const { return !(*this == o); }
};

// One picture at one drawn size; with a soft background of its own size, when that is not
// zero (media/SoftBackground.h).
struct PictureKey {
    std::string path;
    int width = 0, height = 0;
    int backWidth = 0, backHeight = 0;
    bool operator==(const PictureKey& o) const {
        return width == o.width && height == o.height && backWidth == o.backWidth && backHeight == o.backHeight &&
               path == o.path;
    }
    bool operator!=(const PictureKey& o) const { return !(*this == o); }
};

// The decoded pixels, in whatever form the platform draws them (a DIB section).
class HeldPicture {
public:
    virtual ~HeldPicture() = default;
};

// A decoded picture, or the remembered failure to decode one.
struct DecodedPicture {
    PictureKey key;
    FileStamp stamp;                       // of the file as it was opened for this decode
    std::unique_ptr<HeldPicture> pixels;   // empty when the file could not be decoded
    Failure failure = Failure::None;       // why not
    double decodeMs = 0;                   // how long the decode took
};

// Runs one decode at a time and reports each job that was neither cancelled nor
// replaced to PreparedPictures::Arrived, later, on the window thread.
class PictureJobs {
public:
    virtual ~PictureJobs() = default;
    // Decodes key next: a job still waiting is dropped, a running one is cancelled.
    // Returns the job's id (never 0).
    virtual std::uint64_t Start(const PictureKey& key) = 0;
    // Drops or cancels whatever is waiting or running; nothing more is reported for it.
    virtual void Cancel() = 0;
    // The file's stamp now.
    virtual FileStamp Stamp(const std::string& path) = 0;
};

class PreparedPictures {
public:
    // arrived runs when the picture last passed to Show has been decoded (or has failed
    // to decode), so the caller draws again.
    PreparedPictures(PictureJobs& jobs, std::function<void()> arrived);
    PreparedPictures(const PreparedPictures&) = delete;
    PreparedPictures& operator=(const PreparedPictures&) = delete;

    // The image now shows key. The picture held for it is kept when its file is unchanged
    // (path, size and last-write time); else the prepared one is taken when it matches the
    // same way; else key is decoded first of all. Nothing older is ever drawn for key.
    void Show(const PictureKey& key);
    // The picture to draw for key: null while it is being decoded, when it could not be
    // decoded, or when key is not what Show was last given.
    const HeldPicture* Picture(const PictureKey& key) const;
    // True when key has been decoded, whether or not that succeeded.
    bool Settled(const PictureKey& key) const;
    // About the shown picture: prepared ahead or waited for, why it failed, its decode time.
    bool ShownWasPrepared() const { return shown_ && shownWasPrepared_; }
    Failure ShownFailure() const { return shown_ ? shown_->failure : Failure::None; }
    double ShownDecodeMs() const { return shown_ ? shown_->decodeMs : 0; }

    // The image shows no picture now (it has none, or gave up waiting for it): a decode
    // for the shown picture is cancelled, and the preparation goes ahead.
    void ShowNothing();

    // Decodes key in the background, after what Show waits for, for a later Show. Replaces
    // an earlier preparation.
    void Prepare(const PictureKey& key);
    // True when key has been prepared and waits for its Show.
    bool Prepared(const PictureKey& key) const { return next_ && next_->key == key; }
    // Lets go of every picture and cancels the decode in progress.
    void Clear();

    // The job runner's report of a finished job.
    void Arrived(std::uint64_t id, DecodedPicture picture);

    // Pictures held now (shown, next, and one being decoded), for the tests.
    int PicturesHeld() const;

private:
    enum class Purpose { Show, Prepare };
    void StartJob(const PictureKey& key, Purpose purpose);
    void StartWantedPreparation();
    bool Fresh(const std::optional<DecodedPicture>& held, const PictureKey& key);

    PictureJobs& jobs_;
    std::function<void()> arrived_;
    std::optional<DecodedPicture> shown_;
    bool shownWasPrepared_ = false;
    std::optional<DecodedPicture> next_;
    std::optional<PictureKey> wantedShown_;  // what Show was last given
    std::optional<PictureKey> wantedNext_;   // what Prepare was last given
    struct Job {
        std::uint64_t id;
        PictureKey key;
        Purpose purpose;
    };
    std::optional<Job> job_;
};

}  // namespace media
