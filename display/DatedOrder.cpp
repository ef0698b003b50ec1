// The orders by date: each next picture found by one pass over the pictures the keeper
// knows, so that a date that becomes known needs nothing sorted again.
#include "display/DatedOrder.h"

#include <algorithm>

namespace display {

std::int64_t ClockSeconds(const media::PhotoDate& date) {
    return media::DaysFromCivil(date.year, date.month, date.day) * 86400 + date.hour * 3600 + date.minute * 60 +
           date.second;
}

DatedOrder::Place DatedOrder::PlaceOf(std::uint32_t id) const {
    const KeptPicture& p = keeper_.Pictures()[id];
    Place place;
    place.id = id;
    place.dated = p.State == DateState::Dated;
    if (place.dated) place.when = ClockSeconds(p.Date);
    return place;
}

bool DatedOrder::Before(const Place& a, const Place& b) const {
    if (a.dated != b.dated) return a.dated;
    if (a.dated && a.when != b.when) return a.when < b.when;
    return a.id != b.id && keeper_.PathLess(a.id, b.id);
}

std::optional<std::uint32_t> DatedOrder::Best() {
    const std::vector<KeptPicture>& pictures = keeper_.Pictures();
    if (shownIn_.size() < pictures.size()) shownIn_.resize(pictures.size(), 0);
    std::optional<Place> best;
    for (std::uint32_t id = 0; id < pictures.size(); ++id) {
        if (!pictures[id].Present || shownIn_[id] == round_) continue;
        const Place place = PlaceOf(id);
        if (after_ && !Before(*after_, place)) continue;  // behind: the next round
        if (!best || Before(place, *best)) best = place;
    }
    if (!best) return std::nullopt;
    return best->id;
}

namespace {

// A picture of the index, placed as the order by date places it.
struct Candidate {
    bool dated = false;
    std::int64_t when = 0;
    std::string folder, name;
};

bool CandidateBefore(const Candidate& a, const Candidate& b) {
    if (a.dated != b.dated) return a.dated;
    if (a.dated && a.when != b.when) return a.when < b.when;
    if (a.folder != b.folder) {
        if (toolkit::NameLess(a.folder, b.folder)) return true;
        if (toolkit::NameLess(b.folder, a.folder)) return false;
    }
    return toolkit::NameLess(a.name, b.name);
}

Candidate CandidateOf(const std::string& folder, const std::string& name, const settings::DatedFile& file) {
    Candidate c;
    c.dated = file.Date.has_value();
    if (c.dated) c.when = ClockSeconds(*file.Date);
    c.folder = folder;
    c.name = name;
    return c;
}

}  // namespace

void DatedOrder::Preload() {
    preloaded_ = true;
    std::optional<Candidate> after;
    if (!resume_.empty()) {
        const std::size_t slash = resume_.rfind('\\');
        const std::string folder = resume_.substr(0, slash + 1), name = resume_.substr(slash + 1);
        const auto f = keeper_.Index().All().find(folder);
        if (f != keeper_.Index().All().end() && f->second.count(name))
            after = CandidateOf(folder, name, f->second.at(name));
    }
    // The best few, kept in order as a pass over the index goes.
    std::vector<Candidate> best;
    keeper_.ForEachInIndex([&](const std::string& folder, const std::string& name, const settings::DatedFile& file) {
        Candidate c;
        c.dated = file.Date.has_value();
        if (c.dated) c.when = ClockSeconds(*file.Date);
        // Most are passed over by their dates alone.
        if (best.size() == Preloaded && best.back().dated && (!c.dated || c.when > best.back().when)) return;
        c.folder = folder;
        c.name = name;
        if (after && !CandidateBefore(*after, c)) return;
        if (best.size() == Preloaded && !CandidateBefore(c, best.back())) return;
        if (!keeper_.Listable(name)) return;
        best.insert(std::upper_bound(best.begin(), best.end(), c, CandidateBefore), std::move(c));
        if (best.size() > Preloaded) best.pop_back();
    });
    for (const Candidate& c : best) keeper_.Take(c.folder + c.name);
}

std::optional<std::string> DatedOrder::Next() {
    if (!preloaded_) Preload();
    if (!resume_.empty()) {
        const std::optional<std::uint32_t> id = keeper_.Find(resume_);
        if (id && keeper_.Pictures()[*id].State != DateState::Unknown) {
            after_ = PlaceOf(*id);
            resume_.clear();
        }
    }
    for (;;) {
        if (const std::optional<std::uint32_t> id = Best()) {
            if (!keeper_.Confirm(*id)) continue;  // gone: its folder's listing said so now
            shownIn_[*id] = round_;
            anyThisRound_ = true;
            // A picture whose date is not known yet leaves the place where it was.
            if (keeper_.Pictures()[*id].State != DateState::Unknown) {
                after_ = PlaceOf(*id);
                resume_.clear();
            }
            return keeper_.PathOf(*id);
        }
        if (keeper_.WalkOn()) continue;  // a folder more may hold what comes next
        if (!anyThisRound_) return std::nullopt;
        ++round_;
        anyThisRound_ = false;
        after_.reset();
        resume_.clear();
        keeper_.Rewalk();
    }
}

std::optional<std::string> ThisDayOrder::Next() {
    if (!preloaded_) {
        // The pictures of this day the index knows, at once.
        preloaded_ = true;
        std::vector<std::string> paths;
        keeper_.ForEachInIndex([&](const std::string& folder, const std::string& name, const settings::DatedFile& file) {
            if (file.Date && keeper_.YearsAgo(*file.Date) && keeper_.Listable(name)) paths.push_back(folder + name);
        });
        for (const std::string& path : paths) keeper_.Take(path);
    }
    for (;;) {
        const std::vector<KeptPicture>& pictures = keeper_.Pictures();
        if (shown_.size() < pictures.size()) shown_.resize(pictures.size(), false);
        // The list may name a picture twice (its date read again): each counts once.
        std::vector<std::uint32_t> open;
        for (const std::uint32_t id : keeper_.ThisDayPictures())
            if (!shown_[id] && pictures[id].Present && keeper_.YearsAgo(id)) open.push_back(id);
        std::sort(open.begin(), open.end());
        open.erase(std::unique(open.begin(), open.end()), open.end());
        if (open.empty()) return std::nullopt;
        std::uint32_t chosen = open[0];
        if (shuffled_) {
            chosen = open[std::uniform_int_distribution<std::size_t>(0, open.size() - 1)(random_)];
        } else {
            for (const std::uint32_t id : open) {
                const std::int64_t a = ClockSeconds(pictures[id].Date), b = ClockSeconds(pictures[chosen].Date);
                if (a < b || (a == b && keeper_.PathLess(id, chosen))) chosen = id;
            }
        }
        shown_[chosen] = true;
        if (keeper_.Confirm(chosen)) return keeper_.PathOf(chosen);
    }
}

}  // namespace display
