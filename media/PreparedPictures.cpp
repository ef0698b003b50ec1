// PreparedPictures: which job to run next, and which held picture may be drawn. The size
// the image waits for goes first, then the shown picture's decode; the next picture's
// size and decode wait behind them.
#include "media/PreparedPictures.h"

#include <algorithm>

namespace media {

namespace {

bool Holds(const std::optional<DecodedPicture>& held, const PictureKey& key) {
    return held && held->key == key;
}

// Header reads remembered: the size waited for, the next picture's and the one read
// ahead, with one to spare.
constexpr std::size_t kHeadersKept = 4;

}  // namespace

PreparedPictures::PreparedPictures(PictureJobs& jobs, std::function<void()> arrived, std::function<void()> sized,
                                   std::function<void()> readAhead)
    : jobs_(jobs), arrived_(std::move(arrived)), sized_(std::move(sized)), readAhead_(std::move(readAhead)) {}

// Held for key, and the file still as it was decoded.
bool PreparedPictures::Fresh(const std::optional<DecodedPicture>& held, const PictureKey& key) {
    return Holds(held, key) && held->stamp == jobs_.Stamp(key.path);
}

bool PreparedPictures::HeaderRead(const std::string& path) const {
    return std::any_of(headers_.begin(), headers_.end(), [&](const Header& h) { return h.path == path; });
}

std::optional<HeaderSize> PreparedPictures::KnownSize(const std::string& path) {
    const auto at = std::find_if(headers_.begin(), headers_.end(), [&](const Header& h) { return h.path == path; });
    if (at == headers_.end()) return std::nullopt;
    if (at->stamp != jobs_.Stamp(path)) {
        headers_.erase(at);  // the file changed since: read again when it is wanted
        return std::nullopt;
    }
    return at->size;
}

void PreparedPictures::ReadSize(const std::string& path) {
    // Whatever was shown before is not drawn while the next picture's size is read.
    wantedShown_.reset();
    if (KnownSize(path)) {
        if (sized_) sized_();
        return;
    }
    wantedSize_ = path;
    Schedule();
}

void PreparedPictures::Show(const PictureKey& key) {
    wantedShown_ = key;
    wantedSize_.reset();  // the image knows its picture's size now
    if (Fresh(shown_, key)) {
        Schedule();
        return;
    }
    shown_.reset();  // another picture, or its file changed: never drawn for key
    shownWasPrepared_ = false;
    if (Fresh(next_, key)) {
        shown_ = std::move(next_);
        next_.reset();
        shownWasPrepared_ = true;
    } else if (Holds(next_, key)) {
        next_.reset();  // prepared from a file since changed
    }
    Schedule();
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
    wantedSize_.reset();
    shown_.reset();
    shownWasPrepared_ = false;
    if (job_ && (job_->purpose == Purpose::Show || job_->purpose == Purpose::ShowSize)) {
        jobs_.Cancel();
        job_.reset();
    }
    Schedule();
}

void PreparedPictures::Prepare(const PictureKey& key) {
    wantedNext_ = key;
    nextPath_.reset();
    fit_ = nullptr;
    Schedule();
}

void PreparedPictures::Prepare(const std::string& path, Fit fit) {
    wantedNext_.reset();
    nextPath_ = path;
    fit_ = std::move(fit);
    FitNext();
    Schedule();
}

void PreparedPictures::ReadAhead(const std::string& path) {
    if (path.empty())
        aheadPath_.reset();
    else
        aheadPath_ = path;
    Schedule();
}

void PreparedPictures::FitNext() {
    if (!nextPath_ || !fit_) return;
    const std::optional<HeaderSize> size = KnownSize(*nextPath_);
    if (!size) return;
    if (size->failure == Failure::None) {
        PictureKey key{*nextPath_, size->width, size->height};
        fit_(key);
        wantedNext_ = key;
    }
    nextPath_.reset();  // a picture that cannot be loaded is found so again at its showing
    fit_ = nullptr;
}

std::optional<PreparedPictures::Job> PreparedPictures::Wanted() const {
    if (wantedSize_ && !HeaderRead(*wantedSize_)) return Job{0, {*wantedSize_, 0, 0}, Purpose::ShowSize};
    if (wantedShown_ && !Holds(shown_, *wantedShown_)) return Job{0, *wantedShown_, Purpose::Show};
    if (nextPath_ && !HeaderRead(*nextPath_)) return Job{0, {*nextPath_, 0, 0}, Purpose::PrepareSize};
    if (aheadPath_ && !HeaderRead(*aheadPath_)) return Job{0, {*aheadPath_, 0, 0}, Purpose::AheadSize};
    if (wantedNext_ && !Holds(shown_, *wantedNext_) && !Holds(next_, *wantedNext_))
        return Job{0, *wantedNext_, Purpose::Prepare};
    return std::nullopt;
}

void PreparedPictures::Schedule() {
    const std::optional<Job> wanted = Wanted();
    if (!wanted) return;
    // The job in hand does what is wanted most (a preparation the show now waits for):
    // it becomes that, and nothing starts anew. Any other job in hand is for something
    // less urgent, or no longer wanted: the runner cancels it for the new one.
    if (job_ && job_->key == wanted->key && job_->Header() == wanted->Header()) {
        job_->purpose = wanted->purpose;
        return;
    }
    StartJob(*wanted);
}

void PreparedPictures::StartJob(const Job& wanted) {
    if (wanted.purpose == Purpose::Prepare) next_.reset();  // an older preparation: one bitmap for next at most
    const std::uint64_t id = wanted.Header() ? jobs_.StartHeader(wanted.key.path) : jobs_.Start(wanted.key);
    if (id != 0) {
        job_ = Job{id, wanted.key, wanted.purpose};
        return;
    }
    // The runner cannot run anything: what the image waits for counts as a picture that
    // cannot be loaded; a preparation is simply not made.
    job_.reset();
    switch (wanted.purpose) {
    case Purpose::ShowSize: {
        DecodedPicture unread{wanted.key, jobs_.Stamp(wanted.key.path), nullptr, Failure::CannotRead, 0};
        Arrived(0, std::move(unread));
        break;
    }
    case Purpose::Show:
        shown_ = DecodedPicture{wanted.key, jobs_.Stamp(wanted.key.path), nullptr, Failure::CannotRead, 0};
        shownWasPrepared_ = false;
        if (arrived_) arrived_();
        break;
    case Purpose::PrepareSize:
        nextPath_.reset();
        fit_ = nullptr;
        break;
    case Purpose::AheadSize:
        aheadPath_.reset();
        break;
    case Purpose::Prepare:
        wantedNext_.reset();
        break;
    }
}

void PreparedPictures::Arrived(std::uint64_t id, DecodedPicture picture) {
    if (id != 0) {
        if (!job_ || job_->id != id) return;
        job_.reset();
    }
    const bool header = picture.key.width == 0 && picture.key.height == 0;
    if (header) {
        const std::string path = picture.key.path;
        headers_.erase(
            std::remove_if(headers_.begin(), headers_.end(), [&](const Header& h) { return h.path == path; }),
            headers_.end());
        if (headers_.size() >= kHeadersKept) headers_.erase(headers_.begin());
        const HeaderSize size{picture.pictureWidth, picture.pictureHeight, picture.failure, picture.decodeMs};
        headers_.push_back(Header{path, picture.stamp, size});
        // Told while a size is read ahead: the next picture's or that one.
        const bool ahead = aheadPath_ && (*aheadPath_ == path || (nextPath_ && *nextPath_ == path));
        FitNext();
        const bool waited = wantedSize_ && *wantedSize_ == path;
        if (waited) wantedSize_.reset();
        Schedule();
        if (waited && sized_) sized_();
        if (ahead && readAhead_) readAhead_();
        return;
    }
    if (wantedShown_ && *wantedShown_ == picture.key && !Holds(shown_, picture.key)) {
        shown_ = std::move(picture);
        shownWasPrepared_ = false;  // the show waited for it
        Schedule();
        if (arrived_) arrived_();
        return;
    }
    if (wantedNext_ && *wantedNext_ == picture.key && !Holds(shown_, picture.key)) next_ = std::move(picture);
    Schedule();
}

void PreparedPictures::Clear() {
    jobs_.Cancel();
    job_.reset();
    shown_.reset();
    next_.reset();
    shownWasPrepared_ = false;
    wantedShown_.reset();
    wantedNext_.reset();
    wantedSize_.reset();
    nextPath_.reset();
    aheadPath_.reset();
    fit_ = nullptr;
    headers_.clear();
}

int PreparedPictures::PicturesHeld() const {
    return (shown_ && shown_->pixels ? 1 : 0) + (next_ && next_->pixels ? 1 : 0) + (job_ && !job_->Header() ? 1 : 0);
}

}  // namespace media
