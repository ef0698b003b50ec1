// The order of a show with choices. In order, each step follows the sequencing of the
// modes: single directory round and round; multi-directory each directory in turn, its
// first picture again when it wraps, the next directory at the step after; custom list
// entry after entry. A walk stands in for a directory's file list.
#include "display/ShowOrder.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <utility>

namespace display {

using settings::PictureMode;

namespace {

// The state of a show by date carries this after its mode, and the pictures it would have
// shown next as its round: from where it stopped (with Resume), or from a round's start.
constexpr const char* kByDate = " ByDate";
constexpr const char* kByDateResumed = " ByDate Resume";

}  // namespace

ShowOrder::ShowOrder(toolkit::FileSystem& files, ShowSource source, const std::optional<settings::ShowState>& state,
                     std::uint64_t seed, toolkit::DiagnosticLog* log, DateKeeper* keeper)
    : files_(files), source_(std::move(source)), log_(log) {
    const std::string mode = settings::ModeCodeOf(source_.Mode);
    const bool sameMode = state && state->ModeCode == mode;
    const bool datedState = state && state->ModeCode == mode + (source_.Resume ? kByDateResumed : kByDate);
    const bool anyDated = state && (state->ModeCode == mode + kByDate || state->ModeCode == mode + kByDateResumed);
    if (source_.Shuffle) {
        shuffled_ = std::make_unique<ShuffledPictures>(files_, source_, seed,
                                                       [this](const std::string& folder) { NoteLeftOut(folder); });
        if (sameMode) shuffled_->Restore(state->Round, state->Shown);
    } else if (source_.ByDate && keeper) {
        dated_ = std::make_unique<DatedOrder>(*keeper);
        if (datedState) dated_->StartWith(state->Round);
        if ((sameMode || anyDated) && source_.Resume && !state->Last.empty()) dated_->GoOnAfter(state->Last);
    } else if (source_.Mode == PictureMode::SingleDirectory) {
        walk_ = WalkOf(source_.Directory);
    }
    if (source_.ThisDay && keeper) thisDay_ = std::make_unique<ThisDayOrder>(*keeper, source_.Shuffle, seed);
    if (sameMode && (source_.Resume || source_.Shuffle)) TakeOver(*state);
    if (anyDated && dated_ && source_.Resume) shown_.last = state->Last;
    computed_ = shown_;
}

// A state that is not a shuffled show's round of the same mode (a show by date's, one in
// order), read whole; nothing for one to be read a part at a time.
std::optional<settings::ShowState> ShowOrder::WholeState(settings::ShowStateReader* state, const ShowSource& source) {
    if (!state || !state->Head()) return std::nullopt;
    if (source.Shuffle && state->Head()->ModeCode == settings::ModeCodeOf(source.Mode)) return std::nullopt;
    settings::ShowState whole = *state->Head();
    std::vector<std::string> coming, shown;
    while (state->ReadRound(std::numeric_limits<std::size_t>::max(), coming, shown)) {
    }
    whole.Round = std::move(shown);
    whole.Shown = whole.Round.size();
    whole.Round.insert(whole.Round.end(), std::make_move_iterator(coming.begin()),
                       std::make_move_iterator(coming.end()));
    return whole;
}

ShowOrder::ShowOrder(toolkit::FileSystem& files, ShowSource source, std::unique_ptr<settings::ShowStateReader> state,
                     std::uint64_t seed, toolkit::DiagnosticLog* log, DateKeeper* keeper)
    : ShowOrder(files, std::move(source), WholeState(state.get(), source), seed, log, keeper) {
    if (!state || !state->Head() || !source_.Shuffle || state->Head()->ModeCode != settings::ModeCodeOf(source_.Mode))
        return;
    const settings::ShowState head = *state->Head();
    if (shuffled_) shuffled_->Restore(std::move(state));
    if (source_.Resume || source_.Shuffle) TakeOver(head);
}

ShowOrder::~ShowOrder() = default;

std::unique_ptr<PictureWalk> ShowOrder::WalkOf(const std::string& dir) {
    return std::make_unique<PictureWalk>(files_, dir, source_.Patterns, source_.Subfolders,
                                         [this](const std::string& folder) { NoteLeftOut(folder); });
}

void ShowOrder::NoteLeftOut(const std::string& folder) {
    if (!log_ || !leftOut_.insert(folder).second) return;
    log_->WriteLine("folder left out, more than " + std::to_string(PictureWalk::MaxDepth) +
                    " levels below the folder shown: " + folder);
}

std::int64_t ShowOrder::FindEntry(const settings::ShowState& state) const {
    const std::vector<std::string>& entries = source_.Entries;
    if (state.Entry >= 0 && state.Entry < static_cast<std::int64_t>(entries.size()) &&
        entries[static_cast<std::size_t>(state.Entry)] == state.EntryText)
        return state.Entry;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i] == state.EntryText) return static_cast<std::int64_t>(i);
    return -1;
}

void ShowOrder::TakeOver(const settings::ShowState& state) {
    shown_ = Mark{state.Last, state.Entry, state.EntryText, state.NextEntry};
    if (shuffled_ || dated_) return;  // the round carries its own place; the dates, theirs
    const auto count = static_cast<std::int64_t>(source_.Entries.size());
    switch (source_.Mode) {
    case PictureMode::SingleDirectory:
        if (!state.Last.empty()) walk_->SeekAfter(state.Last);
        break;
    case PictureMode::MultiDirectory: {
        const std::int64_t entry = FindEntry(state);
        if (entry < 0) break;  // that directory is no longer listed: from the start
        entry_ = entry;
        nextEntry_ = state.NextEntry;
        if (!nextEntry_) {
            walk_ = WalkOf(source_.Entries[static_cast<std::size_t>(entry)]);
            walkGaveAny_ = !state.Last.empty();
            if (walkGaveAny_) walk_->SeekAfter(state.Last);
        }
        break;
    }
    case PictureMode::CustomList: {
        const std::int64_t entry = FindEntry(state);
        // An entry that was taken out: the one that now stands in its place comes next.
        if (entry >= 0)
            entry_ = entry;
        else if (state.Entry >= 0 && state.Entry < count)
            entry_ = state.Entry - 1;
        break;
    }
    case PictureMode::CompleteDrive:
        break;
    }
}

ShowOrder::Step ShowOrder::ComputeInOrder() {
    Step step;
    const std::vector<std::string>& entries = source_.Entries;
    const auto count = static_cast<std::int64_t>(entries.size());
    auto nextIndex = [&] { return entry_ < 0 || entry_ >= count - 1 ? 0 : entry_ + 1; };
    switch (source_.Mode) {
    case PictureMode::SingleDirectory:
        if (barren_) break;
        step.picture = walk_->Next();
        if (!step.picture) {
            // Round again from the first picture, listed afresh.
            walk_->Restart();
            step.picture = walk_->Next();
            barren_ = !step.picture;
        }
        break;
    case PictureMode::MultiDirectory:
        if (count == 0) break;  // no directory to move to
        if (nextEntry_) {
            entry_ = nextIndex();
            walk_ = WalkOf(entries[static_cast<std::size_t>(entry_)]);
            walkGaveAny_ = false;
            nextEntry_ = false;
        }
        step.picture = walk_->Next();
        if (!step.picture) {
            // The wrap shows the directory's first picture again; the next step moves on.
            nextEntry_ = true;
            if (walkGaveAny_) {
                walk_->Restart();
                step.picture = walk_->Next();
            }
        }
        if (step.picture) walkGaveAny_ = true;
        step.mark.entry = entry_;
        step.mark.entryText = entries[static_cast<std::size_t>(entry_)];
        step.mark.nextEntry = nextEntry_;
        break;
    case PictureMode::CustomList:
        if (count == 0) break;
        entry_ = nextIndex();
        step.picture = entries[static_cast<std::size_t>(entry_)];
        step.mark.entry = entry_;
        step.mark.entryText = *step.picture;
        break;
    case PictureMode::CompleteDrive:
        break;
    }
    step.mark.last = step.picture.value_or(std::string());
    return step;
}

ShowOrder::Step ShowOrder::Compute() {
    Step step;
    // A picture of this day leaves the order where it stands.
    if (thisDay_ && (step.picture = thisDay_->Next())) {
        step.mark = computed_;
        return step;
    }
    if (shuffled_) {
        step.picture = shuffled_->Next();
    } else if (dated_) {
        step.picture = dated_->Next();
    } else {
        step = ComputeInOrder();
    }
    step.mark.last = step.picture.value_or(std::string());
    computed_ = step.mark;
    return step;
}

std::optional<std::string> ShowOrder::Next() {
    Step step;
    if (ahead_.empty()) {
        step = Compute();
    } else {
        step = std::move(ahead_.front());
        ahead_.erase(ahead_.begin());
    }
    shown_ = step.mark;
    return step.picture;
}

std::string ShowOrder::Peek(std::size_t ahead) {
    while (ahead_.size() <= ahead) ahead_.push_back(Compute());
    return ahead_[ahead].picture.value_or(std::string());
}

std::string ShowOrder::PeekWithinRound(std::size_t ahead) {
    // An order by date settles as the dates come: a picture told further ahead would fix it.
    if (dated_ || thisDay_) return {};
    while (ahead_.size() <= ahead) {
        if (shuffled_ && !shuffled_->MoreThisRound()) return {};
        ahead_.push_back(Compute());
    }
    return ahead_[ahead].picture.value_or(std::string());
}

bool ShowOrder::Discover() { return shuffled_ && shuffled_->Discover(); }

settings::ShowState ShowOrder::State() { return StateLater()(); }

std::function<settings::ShowState()> ShowOrder::StateLater() {
    settings::ShowState state;
    state.ModeCode = settings::ModeCodeOf(source_.Mode);
    state.Last = shown_.last;
    state.Entry = shown_.entry;
    state.EntryText = shown_.entryText;
    state.NextEntry = shown_.nextEntry;
    if (dated_) {
        // What the next show starts with while it reads the index: the pictures told ahead
        // and the order after them, or a round's first (paths of a few pictures: made now).
        state.ModeCode += source_.Resume ? kByDateResumed : kByDate;
        if (source_.Resume)
            for (const Step& step : ahead_)
                if (step.picture) state.Round.push_back(*step.picture);
        const std::size_t more = StartPictures - std::min(StartPictures, state.Round.size());
        for (std::string& path : dated_->Upcoming(more, !source_.Resume)) state.Round.push_back(std::move(path));
    }
    if (!shuffled_) return [state] { return state; };
    // Each picture told ahead was drawn from the round; a step without one drew nothing.
    const auto ahead = static_cast<std::size_t>(
        std::count_if(ahead_.begin(), ahead_.end(), [](const Step& step) { return step.picture.has_value(); }));
    auto round = std::make_shared<ShuffledPictures::RoundCopy>(shuffled_->CopyRound(ahead, state.Shown));
    return [state, round] {
        settings::ShowState whole = state;
        whole.Round = round->Paths();
        return whole;
    };
}

}  // namespace display
