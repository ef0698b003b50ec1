// PreparedPictures: which picture to decode next, and which held picture may be drawn.
// A job for the shown picture always goes first; a preparation waits behind it.
#include "media/PreparedPictures.h"

namespace media {

namespace {

bool Holds(const std::optional<DecodedPicture>& held, const PictureKey& key) {
    return held && held->key == key;
}

}  // namespace

PreparedPictures::PreparedPictures(PictureJobs& jobs, std::function<void()> arrived)
    : jobs_(jobs), arrived_(std::move(arrived)) {}

// Held for key, and the file still as it was decoded.
bool PreparedPictures::Fresh(const std::optional<DecodedPicture>& held, const PictureKey& key) {
    return Holds(held, key) && held->stamp == jobs_.Stamp(key.path);
}

void PreparedPictures::Show(const PictureKey& key) {
    wantedShown_ = key;
    if (Fresh(shown_, key)) return;
    shown_.reset();  // another picture, or its file changed: never drawn for key
    shownWasPrepared_ = false;
    if (Fresh(next_, key)) {
        shown_ = std::move(next_);
        next_.reset();
        shownWasPrepared_ = true;
        StartWantedPreparation();
        return;
    }
    if (Holds(next_, key)) next_.reset();  // prepared from a file since changed
    if (job_ && job_->key == key) {
        job_->purpose = Purpose::Show;  // already on its way
        return;
    }
    StartJob(key, Purpose::Show);
}

const HeldPicture* PreparedPictures::Picture(const PictureKey& key) const {
    if (!wantedShown_ || *wantedShown_ != key || !Holds(shown_, key)) return nullptr;
    return shown_->pixels.get();
}

bool PreparedPictures::Settled(const PictureKey& key) const {
    return wantedShown_ && *wantedShown_ == key && Holds(shown_, key);
}

void PreparedPictures::ShowNothing() {
    wantedShown_.reset();
    shown_.reset();
    shownWasPrepared_ = false;
    if (job_ && job_->purpose == Purpose::Show) {
        jobs_.Cancel();
        job_.reset();
    }
    StartWantedPreparation();
}

void PreparedPictures::Prepare(const PictureKey& key) {
    wantedNext_ = key;
    StartWantedPreparation();
}

void PreparedPictures::StartWantedPreparation() {
    if (!wantedNext_) return;
    const PictureKey& key = *wantedNext_;
    if (Holds(shown_, key) || Holds(next_, key)) return;  // Show checks the file again
    if (job_) {
        if (job_->purpose == Purpose::Show || job_->key == key) return;  // after it, or already
    }
    next_.reset();  // an older preparation: one bitmap for next at most
    StartJob(key, Purpose::Prepare);
}

void PreparedPictures::StartJob(const PictureKey& key, Purpose purpose) {
    const std::uint64_t id = jobs_.Start(key);
    if (id != 0) {
        job_ = Job{id, key, purpose};
        return;
    }
    // The runner cannot run anything: a picture to show counts as one that cannot be
    // loaded; a preparation is simply not made.
    job_.reset();
    if (purpose == Purpose::Show) {
        shown_ = DecodedPicture{key, jobs_.Stamp(key.path), nullptr, Failure::CannotRead, 0};
        shownWasPrepared_ = false;
        if (arrived_) arrived_();
    }
}

void PreparedPictures::Arrived(std::uint64_t id, DecodedPicture picture) {
    if (!job_ || job_->id != id) return;
    const Purpose purpose = job_->purpose;
    job_.reset();
    if (wantedShown_ && *wantedShown_ == picture.key && !Holds(shown_, picture.key)) {
        shown_ = std::move(picture);
        shownWasPrepared_ = false;  // the show waited for it
        StartWantedPreparation();
        if (arrived_) arrived_();
        return;
    }
    if (purpose == Purpose::Prepare && wantedNext_ && *wantedNext_ == picture.key) next_ = std::move(picture);
    StartWantedPreparation();
}

void PreparedPictures::Clear() {
    jobs_.Cancel();
    job_.reset();
    shown_.reset();
    next_.reset();
    shownWasPrepared_ = false;
    wantedShown_.reset();
    wantedNext_.reset();
}

int PreparedPictures::PicturesHeld() const {
    return (shown_ && shown_->pixels ? 1 : 0) + (next_ && next_->pixels ? 1 : 0) + (job_ ? 1 : 0);
}

}  // namespace media
