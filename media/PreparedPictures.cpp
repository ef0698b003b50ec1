// PreparedPictures: which jobs to run next, in which lane, and which held picture may be
// drawn. The size the image waits for goes first, then the shown picture's decode; the
// next picture's size, the size read ahead and the next decode wait behind them, and the
// picture after it's behind those, only while the show reads ahead.
#include "media/PreparedPictures.h"

#include <algorithm>

namespace media {

namespace {

bool Holds(const std::optional<DecodedPicture>& held, const PictureKey& key) {
    return held && held->key == key;
}

// Header reads remembered: the size waited for, the next picture's, the one read ahead
// and the one after the next's, with one to spare.
constexpr std::size_t kHeadersKept = 5;

// Of the decodes' times, what makes the show read ahead: more than this part of the interval.
constexpr double kSlowPart = 0.75;

}  // namespace

PreparedPictures::PreparedPictures(PictureJobs& jobs, std::function<void()> arrived, std::function<void()> sized,
                                   std::function<void()> readAhead)
    : jobs_(jobs), arrived_(std::move(arrived)), sized_(std::move(sized)), readAhead_(std::move(readAhead)) {}

// Held for key, and the file still as it was decoded.
bool PreparedPictures::Fresh(const std::optional<DecodedPicture>& held, const PictureKey& key) {
    return Holds(held, key) && held->stamp == jobs_.Stamp(key.path);
}

bool PreparedPictures::Prepared(const PictureKey& key) const {
    return std::any_of(prepared_.begin(), prepared_.end(), [&](const DecodedPicture& p) { return p.key == key; });
}

bool PreparedPictures::Held(const PictureKey& key) const { return Holds(shown_, key) || Prepared(key); }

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

void PreparedPictures::KeepHeader(const std::string& path, const FileStamp& stamp, const HeaderSize& size) {
    headers_.erase(std::remove_if(headers_.begin(), headers_.end(), [&](const Header& h) { return h.path == path; }),
                   headers_.end());
    if (headers_.size() >= kHeadersKept) headers_.erase(headers_.begin());
    headers_.push_back(Header{path, stamp, size});
    FitSize(next_);
    FitSize(after_);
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
    if (!Fresh(shown_, key)) {
        // The picture shown until now is kept while a preparation names it (a list of
        // two, one after the other), instead of being decoded again.
        if (shown_ && shown_->pixels && Named(shown_->key) && !Prepared(shown_->key))
            prepared_.push_back(std::move(*shown_));
        shown_.reset();  // another picture, or its file changed: never drawn for key
        shownWasPrepared_ = false;
        const auto ready =
            std::find_if(prepared_.begin(), prepared_.end(), [&](const DecodedPicture& p) { return p.key == key; });
        if (ready != prepared_.end()) {
            // Taken while its file is unchanged; dropped when it was prepared from a file
            // since changed.
            if (ready->stamp == jobs_.Stamp(key.path)) {
                shown_ = std::move(*ready);
                shownWasPrepared_ = true;
            }
            prepared_.erase(ready);
        }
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
    Schedule();
}

void PreparedPictures::Prepare(const PictureKey& key) {
    next_ = Preparation{key, std::nullopt, nullptr};
    Tidy();
    Schedule();
}

void PreparedPictures::Prepare(const std::string& path, Fit fit) {
    next_ = Preparation{std::nullopt, path, std::move(fit)};
    FitSize(next_);
    Tidy();
    Schedule();
}

void PreparedPictures::ReadAhead(const std::string& path) {
    if (path.empty())
        aheadPath_.reset();
    else
        aheadPath_ = path;
    Schedule();
}

void PreparedPictures::PrepareAfter(const std::string& path, Fit fit) {
    after_ = path.empty() ? Preparation{} : Preparation{std::nullopt, path, std::move(fit)};
    FitSize(after_);
    Tidy();
    Schedule();
}

void PreparedPictures::FitSize(Preparation& p) {
    if (!p.path || !p.fit) return;
    const std::optional<HeaderSize> size = KnownSize(*p.path);
    if (!size) return;
    if (size->failure == Failure::None) {
        PictureKey key{*p.path, size->width, size->height};
        p.fit(key);
        p.key = key;
    }
    p.path.reset();  // a picture that cannot be loaded is found so again at its showing
    p.fit = nullptr;
}

void PreparedPictures::SetInterval(double ms) {
    intervalMs_ = ms;
    Schedule();
}

bool PreparedPictures::ReadsAhead() const {
    if (jobs_.Lanes() < 2 || intervalMs_ <= 0) return false;
    return std::any_of(recentMs_.begin(), recentMs_.end(), [&](double ms) { return ms > intervalMs_ * kSlowPart; });
}

bool PreparedPictures::Named(const PictureKey& key) const {
    return (next_.key && *next_.key == key) || (after_.key && *after_.key == key);
}

void PreparedPictures::Tidy() {
    prepared_.erase(std::remove_if(prepared_.begin(), prepared_.end(),
                                   [&](const DecodedPicture& p) { return !Named(p.key); }),
                    prepared_.end());
}

std::vector<PreparedPictures::Job> PreparedPictures::Wanted() const {
    std::vector<Job> wanted;
    auto want = [&](const PictureKey& key, Purpose purpose) {
        const bool header = key.width == 0 && key.height == 0;
        // The same job twice (shown and next alike) is one.
        for (const Job& j : wanted)
            if (j.key == key && j.Header() == header) return;
        wanted.push_back(Job{0, key, purpose, 0});
    };
    auto prepare = [&](const Preparation& p, Purpose size, Purpose decode) {
        if (p.path && !HeaderRead(*p.path)) want({*p.path, 0, 0}, size);
        if (p.key && !Held(*p.key)) want(*p.key, decode);
    };
    if (wantedSize_ && !HeaderRead(*wantedSize_)) want({*wantedSize_, 0, 0}, Purpose::ShowSize);
    if (wantedShown_ && !Holds(shown_, *wantedShown_)) want(*wantedShown_, Purpose::Show);
    if (next_.path && !HeaderRead(*next_.path)) want({*next_.path, 0, 0}, Purpose::PrepareSize);
    if (aheadPath_ && !HeaderRead(*aheadPath_)) want({*aheadPath_, 0, 0}, Purpose::AheadSize);
    if (next_.key && !Held(*next_.key)) want(*next_.key, Purpose::Prepare);
    const bool ahead = ReadsAhead();
    if (ahead) prepare(after_, Purpose::AfterSize, Purpose::After);
    const std::size_t running = ahead ? static_cast<std::size_t>(jobs_.Lanes()) : 1;
    if (wanted.size() > running) wanted.resize(running);
    return wanted;
}

void PreparedPictures::Schedule() {
    std::vector<Job> wanted = Wanted();
    // A job in hand that does something wanted (a preparation the show now waits for)
    // becomes that and goes on. Any other is for something less urgent, or no longer
    // wanted: it is cancelled, and its lane is free.
    std::vector<Job> kept;
    for (const Job& job : inHand_) {
        const auto w = std::find_if(wanted.begin(), wanted.end(),
                                    [&](const Job& j) { return j.key == job.key && j.Header() == job.Header(); });
        if (w == wanted.end()) {
            jobs_.Cancel(job.lane);
            continue;
        }
        kept.push_back(Job{job.id, job.key, w->purpose, job.lane});
        wanted.erase(w);
    }
    inHand_ = std::move(kept);
    bool failedShow = false, failedSize = false;
    for (int lane = 0; lane < jobs_.Lanes() && !wanted.empty(); ++lane) {
        if (std::any_of(inHand_.begin(), inHand_.end(), [&](const Job& j) { return j.lane == lane; })) continue;
        Job job = wanted.front();
        wanted.erase(wanted.begin());
        job.lane = lane;
        if (StartJob(job)) continue;
        failedShow = failedShow || job.purpose == Purpose::Show;
        failedSize = failedSize || job.purpose == Purpose::ShowSize;
    }
    // What the image waits for counts as a picture that cannot be loaded: it is told after
    // the jobs are settled.
    if (failedSize && sized_) sized_();
    if (failedShow && arrived_) arrived_();
}

bool PreparedPictures::StartJob(const Job& wanted) {
    const std::uint64_t id =
        wanted.Header() ? jobs_.StartHeader(wanted.key.path, wanted.lane) : jobs_.Start(wanted.key, wanted.lane);
    if (id != 0) {
        inHand_.push_back(Job{id, wanted.key, wanted.purpose, wanted.lane});
        return true;
    }
    // The runner cannot run anything: what the image waits for cannot be loaded; a
    // preparation is simply not made.
    switch (wanted.purpose) {
    case Purpose::ShowSize:
        KeepHeader(wanted.key.path, jobs_.Stamp(wanted.key.path), HeaderSize{0, 0, Failure::CannotRead, 0});
        wantedSize_.reset();
        break;
    case Purpose::Show:
        shown_ = DecodedPicture{wanted.key, jobs_.Stamp(wanted.key.path), nullptr, Failure::CannotRead, 0};
        shownWasPrepared_ = false;
        break;
    case Purpose::PrepareSize:
    case Purpose::Prepare:
        next_ = Preparation{};
        break;
    case Purpose::AheadSize:
        aheadPath_.reset();
        break;
    case Purpose::AfterSize:
    case Purpose::After:
        after_ = Preparation{};
        break;
    }
    return false;
}

void PreparedPictures::Arrived(std::uint64_t id, DecodedPicture picture) {
    const auto job = std::find_if(inHand_.begin(), inHand_.end(), [&](const Job& j) { return j.id == id; });
    if (job == inHand_.end()) return;
    inHand_.erase(job);
    const bool header = picture.key.width == 0 && picture.key.height == 0;
    if (header) {
        const std::string path = picture.key.path;
        // Told while a size is read ahead: the next picture's or that one.
        const bool ahead = aheadPath_ && (*aheadPath_ == path || (next_.path && *next_.path == path));
        KeepHeader(path, picture.stamp,
                   HeaderSize{picture.pictureWidth, picture.pictureHeight, picture.failure, picture.decodeMs});
        const bool waited = wantedSize_ && *wantedSize_ == path;
        if (waited) wantedSize_.reset();
        Tidy();
        Schedule();
        if (waited && sized_) sized_();
        if (ahead && readAhead_) readAhead_();
        return;
    }
    recentMs_.push_back(picture.decodeMs);
    if (recentMs_.size() > RecentDecodes) recentMs_.erase(recentMs_.begin());
    const PictureKey key = picture.key;
    if (wantedShown_ && *wantedShown_ == key && !Holds(shown_, key)) {
        shown_ = std::move(picture);
        shownWasPrepared_ = false;  // the show waited for it
        Schedule();
        if (arrived_) arrived_();
        return;
    }
    if (!Held(key)) prepared_.push_back(std::move(picture));
    Tidy();  // kept only while a preparation names it
    Schedule();
}

void PreparedPictures::Clear() {
    jobs_.Cancel();
    inHand_.clear();
    shown_.reset();
    prepared_.clear();
    shownWasPrepared_ = false;
    wantedShown_.reset();
    wantedSize_.reset();
    next_ = Preparation{};
    after_ = Preparation{};
    aheadPath_.reset();
    headers_.clear();
}

int PreparedPictures::PicturesHeld() const {
    int held = shown_ && shown_->pixels ? 1 : 0;
    for (const DecodedPicture& p : prepared_) held += p.pixels ? 1 : 0;
    for (const Job& j : inHand_) held += j.Header() ? 0 : 1;
    return held;
}

}  // namespace media
