// The orders by date: each next picture found by one pass over the pictures the keeper
// knows, so that a date that becomes known needs nothing sorted again.
#include "display/DatedOrder.h"

#include <algorithm>

namespace display {

DatedOrder::Place DatedOrder::PlaceOf(std::uint32_t id) const {
    const KeptPicture& p = keeper_.Pictures()[id];
    Place place;
    place.id = id;
    place.dated = p.State == DateState::Dated;
    place.when = p.When;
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
    const settings::DateIndex& index = *keeper_.Index();
    if (!resume_.empty()) {
        const std::string folder = PrefixOf(resume_), name = resume_.substr(folder.size());
        const auto f = index.All().find(folder);
        if (f != index.All().end() && f->second.count(name)) after = CandidateOf(folder, name, f->second.at(name));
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
    // The pictures the last show told would come next, while the index is read.
    while (!hint_.empty()) {
        const std::string path = std::move(hint_.front());
        hint_.erase(hint_.begin());
        if (!keeper_.InSource(path)) continue;
        const std::uint32_t id = keeper_.Take(path);
        if (shownIn_.size() <= id) shownIn_.resize(keeper_.Pictures().size(), 0);
        if (shownIn_[id] == round_ || !keeper_.Confirm(id)) continue;
        Shown(id);
        // In the order the last show knew: the show goes on after it once its date is known.
        if (keeper_.Pictures()[id].State == DateState::Unknown) resume_ = path;
        return path;
    }
    if (!preloaded_ && keeper_.Index()) Preload();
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
            return Shown(*id);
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

std::string DatedOrder::Shown(std::uint32_t id) {
    shownIn_[id] = round_;
    anyThisRound_ = true;
    // A picture whose date is not known yet leaves the place where it was.
    if (keeper_.Pictures()[id].State != DateState::Unknown) {
        after_ = PlaceOf(id);
        resume_.clear();
    }
    return keeper_.PathOf(id);
}

std::vector<std::string> DatedOrder::Upcoming(std::size_t count, bool fromStart) {
    const std::vector<KeptPicture>& pictures = keeper_.Pictures();
    if (shownIn_.size() < pictures.size()) shownIn_.resize(pictures.size(), 0);
    std::vector<std::string> paths;
    std::vector<std::uint32_t> taken;
    std::optional<Place> after = fromStart ? std::nullopt : after_;
    while (paths.size() < count) {
        std::optional<Place> best;
        for (std::uint32_t id = 0; id < pictures.size(); ++id) {
            if (!pictures[id].Present || (!fromStart && shownIn_[id] == round_) ||
                std::find(taken.begin(), taken.end(), id) != taken.end())
                continue;
            const Place place = PlaceOf(id);
            if (after && !Before(*after, place)) continue;
            if (!best || Before(place, *best)) best = place;
        }
        if (!best) break;
        taken.push_back(best->id);
        paths.push_back(keeper_.PathOf(best->id));
        if (best->dated || pictures[best->id].State == DateState::Undated) after = best;
    }
    return paths;
}

std::optional<std::string> ThisDayOrder::Next() {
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
                const std::int64_t a = pictures[id].When, b = pictures[chosen].When;
                if (a < b || (a == b && keeper_.PathLess(id, chosen))) chosen = id;
            }
        }
        shown_[chosen] = true;
        if (keeper_.Confirm(chosen)) return keeper_.PathOf(chosen);
    }
}

}  // namespace display
