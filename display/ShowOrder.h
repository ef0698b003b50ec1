// The order of a show with choices: the pictures of the source one after another as the
// sequencing of the modes gives them (a folder's tree standing in for the folder with
// subfolders), shuffled, or by the date they were taken, those of this day in earlier
// years first when asked; where the last show stopped taken over from its state, and the
// state to save when this one ends. The next few pictures can be told ahead, for decoding
// them early and for the other monitors' screens.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "display/DatedOrder.h"
#include "display/PictureWalk.h"
#include "display/ShowSource.h"
#include "display/Shuffle.h"
#include "settings/ShowState.h"
#include "toolkit/FileSystem.h"
#include "toolkit/Machine.h"

namespace display {

class ShowOrder {
public:
    // state: what the last show saved, when there is one; taken over when it belongs to
    // the same mode (and, without shuffle, only with Resume). Each folder a walk leaves out
    // for its depth is noted in log, once a show. keeper: the dates, for a source by date
    // or with the pictures of this day first (null: neither).
    ShowOrder(toolkit::FileSystem& files, ShowSource source, const std::optional<settings::ShowState>& state,
              std::uint64_t seed, toolkit::DiagnosticLog* log = nullptr, DateKeeper* keeper = nullptr);
    // The same with the state read a part at a time (settings::OpenShowState): where the
    // last show stood at once, a shuffled round as the show goes on (any other state is
    // read whole at once).
    ShowOrder(toolkit::FileSystem& files, ShowSource source, std::unique_ptr<settings::ShowStateReader> state,
              std::uint64_t seed, toolkit::DiagnosticLog* log = nullptr, DateKeeper* keeper = nullptr);
    ~ShowOrder();

    // The picture to show now: a path (or a custom list's entry as it stands); nothing
    // when there is none this time (an empty folder, an empty list).
    std::optional<std::string> Next();
    // The picture the Next after ahead more will give; empty when none or not known.
    std::string Peek(std::size_t ahead);
    // The same, for a picture further ahead than the next: empty when a shuffled order
    // would have to begin its next round for it (the round saved would then lose the
    // pictures told ahead of this one), and for an order by date or of this day.
    std::string PeekWithinRound(std::size_t ahead);
    // A shuffled show: reads more of its saved round, or lists a few more of its folders.
    // True while there are more.
    bool Discover();
    // A shuffled tree has folders to list this round (each round looks at them again).
    bool Discovering() const { return shuffled_ && !shuffled_->Discovered(); }
    // What to save when the show ends.
    settings::ShowState State();
    // The same, taken now; what it costs to make (a shuffled round's paths) is made when
    // the function is called, later and on any thread.
    std::function<settings::ShowState()> StateLater();
    // Whether the show goes by date (and so keeps a state of its own).
    bool ByDate() const { return dated_ != nullptr; }
    // How many pictures a show by date keeps for the next to start with.
    static constexpr std::size_t StartPictures = 16;

private:
    // Where the sequence stands after a picture: what the state file keeps.
    struct Mark {
        std::string last;
        std::int64_t entry = -1;
        std::string entryText;
        bool nextEntry = false;
    };
    struct Step {
        std::optional<std::string> picture;
        Mark mark;
    };

    Step Compute();
    Step ComputeInOrder();
    void TakeOver(const settings::ShowState& state);
    static std::optional<settings::ShowState> WholeState(settings::ShowStateReader* state, const ShowSource& source);
    std::unique_ptr<PictureWalk> WalkOf(const std::string& dir);
    void NoteLeftOut(const std::string& folder);
    // The entry of the list a saved state names: its index, found again by its text when
    // the list changed; -1 when it is gone.
    std::int64_t FindEntry(const settings::ShowState& state) const;

    toolkit::FileSystem& files_;
    ShowSource source_;
    toolkit::DiagnosticLog* log_;
    std::set<std::string> leftOut_;  // the folders noted as left out
    std::unique_ptr<ShuffledPictures> shuffled_;
    std::unique_ptr<DatedOrder> dated_;
    std::unique_ptr<ThisDayOrder> thisDay_;
    Mark computed_;  // after the last picture of the order itself computed (not one of this day)
    // In order: the walk of the directory (mode 0) or of the current list entry (mode 1),
    // the current entry of the list and whether the next step moves to the next one.
    std::unique_ptr<PictureWalk> walk_;
    bool walkGaveAny_ = false;  // the walk showed a picture since it last started
    bool barren_ = false;       // mode 0: a whole walk found no picture
    std::int64_t entry_ = -1;
    bool nextEntry_ = true;
    std::vector<Step> ahead_;  // told ahead, not shown yet: a few, one for each screen
    Mark shown_;  // after the last picture shown
};

}  // namespace display
