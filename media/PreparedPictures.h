// Which pictures of one image are decoded, and which held picture may be drawn: the one
// it shows and the one prepared for next (and, when the show reads ahead, the one after),
// all decoded at the size they are drawn by a job runner (the platform's worker threads;
// a fake in the tests). The policy runs on the window thread only; it never decodes.
//
//   PreparedPictures pictures(jobs, [&] { redraw(); });
//   pictures.Show({path, w, h});          // the image now shows this: taken from what was
//                                         // prepared when the file is unchanged, else decoded
//   if (auto* p = pictures.Picture({path, w, h})) draw(*p);   // in the paint
//   pictures.Prepare({nextPath, nw, nh}); // what will probably be shown next
//   pictures.Prepare(nextPath, fit);      // the same, at the size fit gives its header's size
//   pictures.ReadAhead(afterPath);        // its size is wanted too: read before nextPath's decode
//   pictures.PrepareAfter(afterPath, fit);  // and the picture after it, decoded when reading ahead
//   pictures.SetInterval(700);            // how long each picture stays
//   pictures.ReadSize(path);              // the image waits for path's size: read first
//   if (auto size = pictures.KnownSize(path)) ...  // once read (or known from a preparation)
//   jobs report:  pictures.Arrived(id, std::move(decoded));
//
// The jobs (header reads and decodes) go the most urgent first: the size the image waits
// for, the shown picture's decode, the next picture's size, the size read ahead, the next
// picture's decode, and, when the show reads ahead, the size and decode of the picture
// after it. While the last decodes are quick beside the interval, one job runs at a time
// and at most two pictures are held: the shown one and the next one (or the decode in
// progress). Once one of them took most of the interval or longer and the runner has a
// second lane, the show reads ahead: two jobs run at once and at most three pictures are
// held, the shown one and two beyond it, decoded or decoding.
#pragma once

#include <cstddef>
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

// Runs jobs, one at a time in each of its lanes, and reports each job that was neither
// cancelled nor replaced to PreparedPictures::Arrived, later, on the window thread.
class PictureJobs {
public:
    virtual ~PictureJobs() = default;
    // How many jobs it can run at once, each in a lane of its own (1 or 2).
    virtual int Lanes() const { return 1; }
    // Decodes key next in lane (0 to Lanes() - 1): a job still waiting there is dropped, a
    // running one is cancelled; the other lane's job goes on. Returns the job's id; 0 when
    // it cannot run anything.
    virtual std::uint64_t Start(const PictureKey& key, int lane = 0) = 0;
    // Reads path's header next in lane, the same way: its report has no pixels, and the size.
    virtual std::uint64_t StartHeader(const std::string& path, int lane = 0) = 0;
    // Drops or cancels whatever is waiting or running in lane; nothing more is reported
    // for it.
    virtual void Cancel(int lane) = 0;
    // The same in every lane.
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
    // same way; else key is decoded first of all. Nothing older is ever drawn for key. The
    // picture shown before is kept as a prepared one while a preparation names it.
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
    // The picture after that one, by path and fit the same way, prepared too while the
    // show reads ahead; replaces an earlier one. An empty path names none.
    void PrepareAfter(const std::string& path, Fit fit);
    // True when key has been prepared and waits for its Show.
    bool Prepared(const PictureKey& key) const;

    // How long the show keeps each picture, in milliseconds; 0 when it does not say.
    void SetInterval(double ms);
    // Whether the show reads ahead: one of the last RecentDecodes decodes took more than
    // three quarters of the interval, and the runner has a second lane.
    bool ReadsAhead() const;
    static constexpr std::size_t RecentDecodes = 3;
    // Lets go of every picture and cancels the decode in progress.
    void Clear();

    // The job runner's report of a finished job.
    void Arrived(std::uint64_t id, DecodedPicture picture);

    // Pictures held now (shown, prepared, and those being decoded), for the tests.
    int PicturesHeld() const;

private:
    // What a job is for, the most urgent first. A header read's key has no size.
    enum class Purpose { ShowSize, Show, PrepareSize, AheadSize, Prepare, AfterSize, After };
    struct Job {
        std::uint64_t id;
        PictureKey key;
        Purpose purpose;
        int lane;
        bool Header() const {
            return purpose == Purpose::ShowSize || purpose == Purpose::PrepareSize ||
                   purpose == Purpose::AheadSize || purpose == Purpose::AfterSize;
        }
    };
    struct Header {
        std::string path;
        FileStamp stamp;
        HeaderSize size;
    };
    // A picture to prepare: its key, or its path while the size fit needs is not known.
    struct Preparation {
        std::optional<PictureKey> key;
        std::optional<std::string> path;
        Fit fit;
    };
    // The jobs wanted now that nothing holds the answer to yet, the most urgent first: as
    // many as may run at once.
    std::vector<Job> Wanted() const;
    // Keeps the jobs in hand that do something wanted, cancels the others, and starts
    // the rest of what is wanted in the lanes that are free.
    void Schedule();
    // False when the runner could not start it; what it was for is then settled.
    bool StartJob(const Job& wanted);
    bool Fresh(const std::optional<DecodedPicture>& held, const PictureKey& key);
    bool HeaderRead(const std::string& path) const;
    bool Held(const PictureKey& key) const;
    // Whether Prepare or PrepareAfter names key.
    bool Named(const PictureKey& key) const;
    void KeepHeader(const std::string& path, const FileStamp& stamp, const HeaderSize& size);
    // A preparation's key, from its header's size, once that is known.
    void FitSize(Preparation& p);
    // Lets go of prepared pictures that no preparation names any more.
    void Tidy();

    PictureJobs& jobs_;
    std::function<void()> arrived_;
    std::function<void()> sized_;
    std::function<void()> readAhead_;
    std::optional<DecodedPicture> shown_;
    bool shownWasPrepared_ = false;
    std::vector<DecodedPicture> prepared_;   // the next picture's, the one after's
    std::optional<PictureKey> wantedShown_;  // what Show was last given
    std::optional<std::string> wantedSize_;  // the size ReadSize waits for
    std::optional<std::string> aheadPath_;   // the size ReadAhead asked for
    Preparation next_, after_;               // what Prepare and PrepareAfter were last given
    std::vector<Header> headers_;            // the newest few header reads, newest last
    std::vector<Job> inHand_;                // a lane each
    double intervalMs_ = 0;
    std::vector<double> recentMs_;  // the last decodes' times, the newest last
};

}  // namespace media
