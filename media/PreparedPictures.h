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
//   pictures.Prepare(nextPath, fit);      // the same, at the size fit gives its header's size
//   pictures.ReadAhead(afterPath);        // its size is wanted too: read before nextPath's decode
//   pictures.ReadSize(path);              // the image waits for path's size: read first
//   if (auto size = pictures.KnownSize(path)) ...  // once read (or known from a preparation)
//   jobs report:  pictures.Arrived(id, std::move(decoded));
//
// At most one job runs at a time (a header read or a decode), the most urgent first: the
// size the image waits for, the shown picture's decode, the next picture's size, the size
// read ahead, the next picture's decode. At most two pictures are held: the shown one and the next one (or the decode in
// progress).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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

// A decoded picture, or the remembered failure to decode one. A header read reports one
// too: its key has no size, and pictureWidth and pictureHeight are what the header gives.
struct DecodedPicture {
    PictureKey key;
    FileStamp stamp;                       // of the file as it was opened for this decode
    std::unique_ptr<HeldPicture> pixels;   // empty when the file could not be decoded
    Failure failure = Failure::None;       // why not
    double decodeMs = 0;                   // how long the decode (or the header read) took
    int pictureWidth = 0, pictureHeight = 0;
    std::string colours = {};              // how its colours were drawn, for the log; empty: as decoded
};

// What a picture's header says: its own size in pixels, or why it cannot be loaded, and
// how long reading it took.
struct HeaderSize {
    int width = 0, height = 0;
    Failure failure = Failure::None;
    double readMs = 0;
};

// Runs one decode at a time and reports each job that was neither cancelled nor
// replaced to PreparedPictures::Arrived, later, on the window thread.
class PictureJobs {
public:
    virtual ~PictureJobs() = default;
    // Decodes key next: a job still waiting is dropped, a running one is cancelled.
    // Returns the job's id; 0 when it cannot run anything.
    virtual std::uint64_t Start(const PictureKey& key) = 0;
    // Reads path's header next, the same way: its report has no pixels, and the size.
    virtual std::uint64_t StartHeader(const std::string& path) = 0;
    // Drops or cancels whatever is waiting or running; nothing more is reported for it.
    virtual void Cancel() = 0;
    // The file's stamp now.
    virtual FileStamp Stamp(const std::string& path) = 0;
};

class PreparedPictures {
public:
    // Turns the key of a picture at its own size (from its header) into the key it is drawn
    // at: its drawn size, and its soft background's.
    using Fit = std::function<void(PictureKey& key)>;

    // arrived runs when the picture last passed to Show has been decoded (or has failed
    // to decode), so the caller draws again; sized when the size ReadSize waits for is
    // known (read, or found unreadable); readAhead, while a size is read ahead, when it or
    // the next picture's has been read.
    PreparedPictures(PictureJobs& jobs, std::function<void()> arrived, std::function<void()> sized = nullptr,
                     std::function<void()> readAhead = nullptr);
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
    std::string ShownColours() const { return shown_ ? shown_->colours : std::string(); }

    // The image shows no picture now (it has none, or gave up waiting for it): a decode
    // for the shown picture is cancelled, and the preparation goes ahead.
    void ShowNothing();

    // The size path's header gives for the file as it is now, when a header read of this
    // object's has found it (the size waited for, or the next picture's); else nothing.
    std::optional<HeaderSize> KnownSize(const std::string& path);
    // The image waits for path's size, which is not known: its header is read first of
    // all; nothing is drawn meanwhile. sized runs once it is known.
    void ReadSize(const std::string& path);

    // Decodes key in the background, after what Show waits for, for a later Show. Replaces
    // an earlier preparation.
    void Prepare(const PictureKey& key);
    // The same for the picture at path, at the size fit gives it once its header has been
    // read (in the background too).
    void Prepare(const std::string& path, Fit fit);
    // Reads path's header as well, after the next picture's and before its decode, so that
    // KnownSize has it soon (the picture after the next one, whose size decides how the
    // next is shown). Replaces an earlier one; empty asks for none.
    void ReadAhead(const std::string& path);
    // True when key has been prepared and waits for its Show.
    bool Prepared(const PictureKey& key) const { return next_ && next_->key == key; }
    // Lets go of every picture and cancels the decode in progress.
    void Clear();

    // The job runner's report of a finished job.
    void Arrived(std::uint64_t id, DecodedPicture picture);

    // Pictures held now (shown, next, and one being decoded), for the tests.
    int PicturesHeld() const;

private:
    // What a job is for, the most urgent first. A header read's key has no size.
    enum class Purpose { ShowSize, Show, PrepareSize, AheadSize, Prepare };
    struct Job {
        std::uint64_t id;
        PictureKey key;
        Purpose purpose;
        bool Header() const { return purpose != Purpose::Show && purpose != Purpose::Prepare; }
    };
    struct Header {
        std::string path;
        FileStamp stamp;
        HeaderSize size;
    };
    // The most urgent job wanted now that nothing holds the answer to yet.
    std::optional<Job> Wanted() const;
    // Starts that job, unless the one in hand does it; cancels a job in hand less urgent.
    void Schedule();
    void StartJob(const Job& wanted);
    bool Fresh(const std::optional<DecodedPicture>& held, const PictureKey& key);
    bool HeaderRead(const std::string& path) const;
    // The next picture's key, from its header's size, once that is known.
    void FitNext();

    PictureJobs& jobs_;
    std::function<void()> arrived_;
    std::function<void()> sized_;
    std::function<void()> readAhead_;
    std::optional<DecodedPicture> shown_;
    bool shownWasPrepared_ = false;
    std::optional<DecodedPicture> next_;
    std::optional<PictureKey> wantedShown_;  // what Show was last given
    std::optional<PictureKey> wantedNext_;   // what Prepare was last given, or its fit
    std::optional<std::string> wantedSize_;  // the size ReadSize waits for
    std::optional<std::string> nextPath_;    // a preparation whose size is not known yet
    std::optional<std::string> aheadPath_;   // the size ReadAhead asked for
    Fit fit_;
    std::vector<Header> headers_;  // the newest few header reads, newest last
    std::optional<Job> job_;
};

}  // namespace media
