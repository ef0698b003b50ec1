// The pictures of one image widget: the one it shows and the one prepared for next, both
// decoded on a PictureWorker at the size they are drawn. The window thread only asks and
// draws; it never decodes. Create, use and destroy it on the window thread.
//
//   PreparedPictures pictures([&] { redraw(); });
//   pictures.Show({path, w, h});          // the image now shows this: taken from what was
//                                         // prepared when the file is unchanged, else decoded
//   if (HBITMAP b = pictures.Bitmap({path, w, h})) blit(b);   // in the paint
//   pictures.Prepare({nextPath, nw, nh}); // what will probably be shown next
//
// At most one picture is decoded at a time and at most two bitmaps are held: the shown
// one and the next one (or the decode in progress).
#pragma once

#include <functional>
#include <optional>

#include "win32/platform/PictureWorker.h"

namespace win32 {

class PreparedPictures {
public:
    // arrived runs on the window thread when the picture last passed to Show has been
    // decoded (or has failed to decode), so the caller draws again.
    explicit PreparedPictures(std::function<void()> arrived);
    PreparedPictures(const PreparedPictures&) = delete;
    PreparedPictures& operator=(const PreparedPictures&) = delete;

    // The image now shows key. The bitmap held for it is kept when its file is unchanged
    // (path, size and last-write time); else the prepared one is taken when it matches the
    // same way; else key is decoded first of all. Nothing older is ever drawn for key.
    void Show(const PictureKey& key);
    // The bitmap to draw for key: null while it is being decoded, when it could not be
    // decoded, or when key is not what Show was last given.
    HBITMAP Bitmap(const PictureKey& key) const;
    // True when key has been decoded, whether or not that succeeded.
    bool Settled(const PictureKey& key) const;
    // Whether the shown bitmap was prepared ahead, and what its decode took.
    bool ShownWasPrepared() const { return shown_ && shownWasPrepared_; }
    double ShownDecodeMs() const { return shown_ ? shown_->decodeMs : 0; }

    // Decodes key in the background, after what Show waits for, for a later Show. Replaces
    // an earlier preparation.
    void Prepare(const PictureKey& key);
    // True when key has been prepared and waits for its Show.
    bool Prepared(const PictureKey& key) const { return next_ && next_->key == key; }
    // Lets go of every bitmap and cancels the decode in progress.
    void Clear();

    // For the tests: bitmaps held now (shown, next, and one being decoded), and decodes
    // started and cancelled so far.
    int BitmapsHeld() const;
    std::uint64_t DecodesStarted() const { return worker_.JobsStarted(); }
    std::uint64_t DecodesCancelled() const { return worker_.JobsCancelled(); }

private:
    enum class Purpose { Show, Prepare };
    void StartJob(const PictureKey& key, Purpose purpose);
    void Arrived(std::uint64_t id, DecodedPicture picture);
    void StartWantedPreparation();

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
    PictureWorker worker_;  // last: it reports into the fields above
};

}  // namespace win32
