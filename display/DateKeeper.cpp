// The date keeper: a table of the pictures the show needs dates for, filled from the
// walk over the source (or the list), from the index once the reader has read it, and
// from the reader's reports; the jobs it hands the reader a few at a time.
#include "display/DateKeeper.h"

#include <algorithm>
#include <utility>

namespace display {

// Folders and pictures sit in two growing tables, folders_ and pictures_, and are named by their
// positions there, so an id stays valid while a reference into a table may not outlive the next
// addition. Listings, list entries and single requests add rows, and Queue and HandOut turn the
// rows of waiting folders into jobs once both the reader and the index are there. TakeReports
// brings the answers back into the index and the rows, then hands out more. Dates reach a row
// through SetDate, which marks dated_, so that a step or a batch of reports raises DatesChanged
// once rather than for each picture.
std::int64_t ClockSeconds(const media::PhotoDate& date) {
    // No time zone enters, so pictures compare by what their own clocks showed. 2 January 1970 at
    // 01:00:00 gives 1 * 86400 + 3600 = 90000.
    return media::DaysFromCivil(date.year, date.month, date.day) * 86400 + date.hour * 3600 + date.minute * 60 +
           date.second;
}

DateKeeper::DateKeeper(toolkit::FileSystem& files, settings::SettingsStorage& storage, DateServices& services,
                       Setup setup)
    : files_(files), storage_(storage), services_(services), setup_(std::move(setup)), today_(services.Today()) {
    reader_ = services_.CreateReader();
    // Both handlers are set before LoadIndex is called, so the index cannot arrive unheard.
    // Without a reader the show goes on with an empty index and asks for nothing.
    if (reader_) {
        reader_->Indexed = [this](settings::DateIndex index) { TakeIndex(std::move(index)); };
        reader_->Reported = [this](std::vector<DateReport> reports) { TakeReports(std::move(reports)); };
    }
    // The walks come before the index: TakeIndex picks the folders the source covers by asking
    // them.
    MakeWalks();
    // Read off the window thread, so that the show's first picture never waits for it;
    // without a place for the index the show reads every date afresh.
    if (reader_ && !setup_.IndexPath.empty())
        reader_->LoadIndex(setup_.IndexPath);
    else
        TakeIndex(settings::DateIndex());
}

// Without ReadAll both walkDone_ and listDone_ keep their initial true, so the steps find nothing
// to do. A custom list makes no walks and has only listDone_ to work off.
void DateKeeper::MakeWalks() {
    if (!setup_.ReadAll) return;
    const ShowSource& s = setup_.Source;
    std::vector<std::string> roots;
    if (s.Mode == settings::PictureMode::SingleDirectory) roots.push_back(s.Directory);
    if (s.Mode == settings::PictureMode::MultiDirectory) roots = s.Entries;
    for (const std::string& root : roots) {
        // A folder listed twice is walked once.
        const bool again = std::any_of(walks_.begin(), walks_.end(), [&](const auto& w) { return SameName(w->Root(), root); });
        if (!again && !root.empty()) walks_.push_back(std::make_unique<PictureWalk>(files_, root, s.Patterns, s.Subfolders));
    }
    walkDone_ = walks_.empty();
    listDone_ = s.Mode != settings::PictureMode::CustomList;
}

// Catches up with what happened while the index was being read. The order counts: indexFolders_
// must be filled before ForEachInIndex reads it, and the rows get their dates before DatesChanged
// is raised.
void DateKeeper::TakeIndex(settings::DateIndex index) {
    index_ = std::move(index);
    if (setup_.ReadAll)
        for (const auto& [prefix, names] : index_->All())
            if (Covers(prefix)) indexFolders_.push_back(prefix);
    // Rows made by a walk or a caption before the index came have had no chance to take its dates.
    for (std::uint32_t id = 0; id < pictures_.size(); ++id) FromIndex(id);
    // Listings made before the index was there: what it holds of them and is gone.
    for (Folder& f : folders_) {
        if (!f.Listed) continue;
        std::unordered_map<std::string, bool> present;
        for (const auto& [name, id] : f.Pictures)
            if (pictures_[id].Present) present.emplace(name, true);
        PruneListed(f.Prefix, present);
    }
    // The photos of this day the index knows, at once.
    if (setup_.ThisDay) {
        // The paths are gathered first because Take can add to folders_ and folderIds_, which
        // ForEachInIndex is reading during the visit.
        std::vector<std::string> paths;
        ForEachInIndex([&](const std::string& folder, const std::string& name, const settings::DatedFile& file) {
            if (file.Date && YearsAgo(*file.Date) && Listable(name)) paths.push_back(folder + name);
        });
        for (const std::string& path : paths) Take(path);
    }
    std::vector<std::string> wanted;
    wanted.swap(wanted_);
    for (const std::string& path : wanted) {
        // These pictures were marked as asked while they only waited for the index. DateOf passes
        // over a marked picture, so the marks go first and the request now reaches the reader,
        // with the size and time the index knows.
        if (const std::optional<std::uint32_t> id = Find(path)) pictures_[*id].Asked = pictures_[*id].Waiting = false;
        DateOf(path);
    }
    HandOut();
    if (Indexed) Indexed();
    if (dated_ && DatesChanged) {
        // Cleared before the call, so that a date set while the handler runs is still announced
        // later.
        dated_ = false;
        DatesChanged();
    }
    if (WantsSteps) WantsSteps();
}

// The function given to Prune says what to keep. A name the patterns do not take stays, as the
// listing could not have shown it: with *.jpg, a missing b.jpg is forgotten but a.png is kept.
// Only the keys of present matter, not their values.
void DateKeeper::PruneListed(const std::string& prefix, const std::unordered_map<std::string, bool>& present) {
    const std::string& patterns = setup_.Source.Patterns;
    index_->Prune(prefix, [&](const std::string& name) {
        return present.count(name) || !toolkit::MatchesPatternList(name, patterns);
    });
}

DateKeeper::~DateKeeper() = default;

std::uint32_t DateKeeper::Intern(const std::string& prefix) {
    // The size before the addition is the new folder's position, and so its id. Nothing is removed
    // from folders_, which keeps the ids steady.
    const auto [at, added] = folderIds_.emplace(prefix, static_cast<std::uint32_t>(folders_.size()));
    if (added) folders_.push_back(Folder{prefix, false, false, {}});
    return at->second;
}

std::optional<std::uint32_t> DateKeeper::FindIn(std::uint32_t folder, const std::string& name) const {
    const auto& pictures = folders_[folder].Pictures;
    const auto at = pictures.find(name);
    if (at == pictures.end()) return std::nullopt;
    return at->second;
}

// Looks up without adding anything. Folder and name must match exactly, letter case included.
std::optional<std::uint32_t> DateKeeper::Find(const std::string& path) const {
    const std::string prefix = PrefixOf(path);
    const auto folder = folderIds_.find(prefix);
    if (folder == folderIds_.end()) return std::nullopt;
    return FindIn(folder->second, path.substr(prefix.size()));
}

// A name already in the folder gives back its old id and leaves its row as it is. A new row takes
// the index's date at once when the index is there, and otherwise stays Unknown until TakeIndex or
// a report.
std::uint32_t DateKeeper::Add(std::uint32_t folder, const std::string& name) {
    const auto [at, added] = folders_[folder].Pictures.emplace(name, static_cast<std::uint32_t>(pictures_.size()));
    if (!added) return at->second;
    KeptPicture p;
    p.Folder = folder;
    p.Name = name;
    pictures_.push_back(std::move(p));
    FromIndex(at->second);
    return at->second;
}

std::string DateKeeper::PathOf(std::uint32_t id) const {
    const KeptPicture& p = pictures_[id];
    return folders_[p.Folder].Prefix + p.Name;
}

bool DateKeeper::PathLess(std::uint32_t a, std::uint32_t b) const {
    const KeptPicture &x = pictures_[a], &y = pictures_[b];
    // Two ids can stand for prefixes that differ only in letter case. Neither is then less than
    // the other, and the names decide, as they do within one folder.
    if (x.Folder != y.Folder) {
        const std::string &fx = folders_[x.Folder].Prefix, &fy = folders_[y.Folder].Prefix;
        if (toolkit::NameLess(fx, fy)) return true;
        if (toolkit::NameLess(fy, fx)) return false;
    }
    return toolkit::NameLess(x.Name, y.Name);
}

bool DateKeeper::Covers(const std::string& prefix) const {
    // The walk is asked about the path of a file, so a name is put after the prefix. With no
    // walks, as for a custom list or without ReadAll, the answer is false.
    for (const auto& walk : walks_)
        if (walk->Covers(prefix + "x")) return true;
    return false;
}

void DateKeeper::FromIndex(std::uint32_t id) {
    KeptPicture& p = pictures_[id];
    // Only an Unknown picture takes the index's word, so a date the reader has reported is not
    // overwritten. An entry without a date counts as an answer too and makes the picture Undated.
    if (!index_ || p.State != DateState::Unknown) return;
    const auto folder = index_->All().find(folders_[p.Folder].Prefix);
    if (folder == index_->All().end()) return;
    const auto entry = folder->second.find(p.Name);
    if (entry == folder->second.end()) return;
    SetDate(id, entry->second.Date ? DateState::Dated : DateState::Undated, entry->second.Date);
}

void DateKeeper::SetDate(std::uint32_t id, DateState state, const std::optional<media::PhotoDate>& date) {
    KeptPicture& p = pictures_[id];
    const media::PhotoDate value = date.value_or(media::PhotoDate{});
    // An unchanged date ends here, so it neither enters thisDay_ again nor causes a DatesChanged.
    if (p.State == state && p.Date == value) return;
    p.State = state;
    p.Date = value;
    p.When = state == DateState::Dated ? ClockSeconds(value) : 0;
    NoteThisDay(id);
    dated_ = true;
}

// A picture that is gone keeps its row with Present false, since its id may be in use elsewhere;
// if a later listing has it again, the same row becomes present. An empty listing marks the whole
// folder gone. Before the index is there the pruning is left to TakeIndex, and the queued folder
// waits for HandOut.
void DateKeeper::TakeListing(std::uint32_t folder, const std::vector<std::string>& names) {
    folders_[folder].Listed = true;
    std::unordered_map<std::string, bool> listed;
    for (const std::string& name : names) listed.emplace(name, true);
    // Pictures of an earlier listing, or of the index, that are gone from it.
    for (const auto& [name, id] : folders_[folder].Pictures)
        if (!listed.count(name)) pictures_[id].Present = false;
    for (const std::string& name : names) pictures_[Add(folder, name)].Present = true;
    if (index_) PruneListed(folders_[folder].Prefix, listed);
    Queue(folder);
    HandOut();
}

void DateKeeper::Queue(std::uint32_t folder) {
    // The flag keeps a folder from standing in waiting_ twice; HandOut clears it when it takes the
    // folder out.
    if (folders_[folder].Queued) return;
    folders_[folder].Queued = true;
    waiting_.push_back(folder);
}

bool DateKeeper::Confirm(std::uint32_t id) {
    const std::uint32_t folder = pictures_[id].Folder;
    // A list names single files, so its folders are not listed here: an entry counts as present
    // until the reader reports it gone.
    if (!folders_[folder].Listed && setup_.Source.Mode != settings::PictureMode::CustomList) {
        std::vector<std::string> names;
        for (std::string& name : files_.ListFiles(DirectoryOf(folders_[folder].Prefix)))
            if (toolkit::MatchesPatternList(name, setup_.Source.Patterns)) names.push_back(std::move(name));
        TakeListing(folder, names);
    }
    return pictures_[id].Present;
}

bool DateKeeper::WalkOn() {
    // The call that takes in the last entries still returns true; the one after it goes on to the
    // walks and returns false.
    if (!listDone_) {
        StepList();
        return true;
    }
    std::string folder;
    std::vector<std::string> paths;
    while (walking_ < walks_.size()) {
        if (walks_[walking_]->NextFolder(folder, paths)) {
            // Joining a name and cutting it off again gives the folder's prefix in the form the
            // table uses as its key, ending in the separator.
            const std::uint32_t id = Intern(PrefixOf(toolkit::JoinPath(folder, "x")));
            std::vector<std::string> names;
            names.reserve(paths.size());
            const std::size_t cut = folders_[id].Prefix.size();
            for (const std::string& path : paths) names.push_back(path.substr(cut));
            TakeListing(id, names);
            return true;
        }
        ++walking_;
    }
    // Runs once for each round, when the last walk has ended.
    if (!walkDone_) {
        walkDone_ = true;
        // Folders the walk did not reach are no part of the source any more: what the
        // index took for them is gone.
        for (Folder& f : folders_) {
            // Folders outside the source, such as one a single request brought in, are left alone:
            // the walk was not going to reach them, so its silence says nothing about them.
            if (f.Listed || !Covers(f.Prefix)) continue;
            for (const auto& entry : f.Pictures) pictures_[entry.second].Present = false;
            if (index_) index_->Prune(f.Prefix, [](const std::string&) { return false; });
        }
    }
    return false;
}

// The index must be there already. For a folder not listed yet, names the patterns do not take are
// visited too, so a caller that wants only pictures asks Listable, as TakeIndex does.
void DateKeeper::ForEachInIndex(
    const std::function<void(const std::string&, const std::string&, const settings::DatedFile&)>& visit) const {
    if (setup_.Source.Mode == settings::PictureMode::CustomList) {
        for (const std::string& entry : setup_.Source.Entries) {
            const std::string prefix = PrefixOf(entry);
            const auto folder = index_->All().find(prefix);
            if (folder == index_->All().end()) continue;
            const std::string name = entry.substr(prefix.size());
            const auto at = folder->second.find(name);
            if (at != folder->second.end()) visit(prefix, name, at->second);
        }
        return;
    }
    for (const std::string& prefix : indexFolders_) {
        const auto folder = index_->All().find(prefix);
        if (folder == index_->All().end()) continue;
        const auto known = folderIds_.find(prefix);
        const bool listed = known != folderIds_.end() && folders_[known->second].Listed;
        for (const auto& [name, file] : folder->second) {
            // A listed folder says what is there: the index's others are gone.
            if (listed && !FindIn(known->second, name)) continue;
            visit(prefix, name, file);
        }
    }
}

bool DateKeeper::Listable(const std::string& name) const {
    return setup_.Source.Mode == settings::PictureMode::CustomList ||
           toolkit::MatchesPatternList(name, setup_.Source.Patterns);
}

bool DateKeeper::InSource(const std::string& path) const {
    const ShowSource& s = setup_.Source;
    // The entry must match letter for letter. In the folder modes the answer rests on the walks,
    // so without ReadAll it is false.
    if (s.Mode == settings::PictureMode::CustomList) return std::find(s.Entries.begin(), s.Entries.end(), path) != s.Entries.end();
    const std::string prefix = PrefixOf(path);
    return Covers(prefix) && Listable(path.substr(prefix.size()));
}

std::uint32_t DateKeeper::Take(const std::string& path) {
    if (const std::optional<std::uint32_t> id = Find(path)) return *id;
    const std::string prefix = PrefixOf(path);
    return Add(Intern(prefix), path.substr(prefix.size()));
}

bool DateKeeper::StepIndex() {
    if (!index_) return false;
    // The pictures the index knows in the source's folders, before the walk reaches them,
    // so that the orders by date know them all at once.
    std::size_t taken = 0;
    // The limit is tested before each folder, and a folder is taken whole: two folders of 600
    // pictures bring taken to 601 and then 1202, and the step ends there. The one added for each
    // folder makes those without a matching name count as well.
    while (nextIndexFolder_ < indexFolders_.size() && taken < PicturesPerStep) {
        const std::string& prefix = indexFolders_[nextIndexFolder_++];
        const auto at = index_->All().find(prefix);
        if (at == index_->All().end()) continue;  // forgotten meanwhile
        const std::uint32_t folder = Intern(prefix);
        // A listing says what is there; a walk that is over reached every folder of the source.
        if (folders_[folder].Listed || walkDone_) continue;
        std::vector<std::string> names;
        for (const auto& entry : at->second)
            if (toolkit::MatchesPatternList(entry.first, setup_.Source.Patterns)) names.push_back(entry.first);
        for (const std::string& name : names) Add(folder, name);
        taken += names.size() + 1;
    }
    return nextIndexFolder_ < indexFolders_.size();
}

bool DateKeeper::StepList() {
    if (listDone_) return false;
    const std::vector<std::string>& entries = setup_.Source.Entries;
    // This is 1000 / 4 = 250 entries a call, and Step calls up to four times, so a step takes in
    // at most 1000. A list of 600 ends its calls at 250, 500 and 600. An entry listed twice finds
    // its row the second time.
    const std::size_t end = std::min(entries.size(), nextEntry_ + PicturesPerStep / FoldersPerStep);
    for (; nextEntry_ < end; ++nextEntry_) {
        const std::string& entry = entries[nextEntry_];
        const std::string prefix = PrefixOf(entry);
        const std::uint32_t folder = Intern(prefix);
        Add(folder, entry.substr(prefix.size()));
        Queue(folder);
    }
    listDone_ = nextEntry_ >= entries.size();
    return !listDone_;
}

bool DateKeeper::Step() {
    // The index goes first, so its dates are in the table before the walk lists the same folders.
    StepIndex();
    for (int i = 0; i < FoldersPerStep && WalkOn(); ++i) {
    }
    HandOut();
    if (dated_ && DatesChanged) {
        dated_ = false;
        DatesChanged();
    }
    // Speaks only of filling the table. Folders still waiting for the reader need no steps, as
    // each batch of reports hands out more.
    return !walkDone_ || !listDone_ || (index_ && nextIndexFolder_ < indexFolders_.size());
}

bool DateKeeper::Filled() const {
    // An empty waiting_ is not enough, since the jobs already handed out must have been answered
    // too. After Stop, or without ReadAll, this stays false.
    return setup_.ReadAll && reader_ && index_ && walkDone_ && listDone_ && nextIndexFolder_ >= indexFolders_.size() &&
           waiting_.empty() && reader_->Pending() == 0;
}

// Needs both the reader and the index, which the callers test. 600 names become jobs of 256, 256
// and 88.
void DateKeeper::Ask(std::uint32_t folder, std::vector<std::string> names, bool urgent) {
    const std::string& prefix = folders_[folder].Prefix;
    const settings::DateIndex::Names* known = nullptr;
    const auto at = index_->All().find(prefix);
    if (at != index_->All().end()) known = &at->second;
    for (std::size_t from = 0; from < names.size(); from += PicturesPerJob) {
        DateJob job;
        job.Folder = prefix;
        for (std::size_t i = from; i < names.size() && i < from + PicturesPerJob; ++i) {
            DateAsk ask;
            ask.Name = std::move(names[i]);
            if (known) {
                const auto entry = known->find(ask.Name);
                if (entry != known->end()) {
                    // The size and write time go along with the name, so that a report of
                    // Unchanged can stand for the date the index already gave.
                    ask.Known = true;
                    ask.Size = entry->second.Size;
                    ask.WriteTime = entry->second.WriteTime;
                }
            }
            job.Files.push_back(std::move(ask));
        }
        reader_->Read(std::move(job), urgent);
    }
}

void DateKeeper::HandOut() {
    if (!reader_ || !index_) return;
    // The limit is tested between folders; the pictures of the one taken all go out together.
    while (!waiting_.empty() && reader_->Pending() < JobsAhead) {
        const std::uint32_t folder = waiting_.front();
        waiting_.pop_front();
        Folder& f = folders_[folder];
        f.Queued = false;
        std::vector<std::string> names;
        for (const auto& [name, id] : f.Pictures) {
            KeptPicture& p = pictures_[id];
            // A picture already asked for in this round, perhaps urgently for its caption, is not
            // asked for again.
            if (!p.Present || p.Asked) continue;
            p.Asked = p.Waiting = true;
            names.push_back(p.Name);
        }
        if (!names.empty()) Ask(folder, std::move(names), false);
    }
}

std::optional<media::PhotoDate> DateKeeper::DateOf(const std::string& path) {
    if (path.empty()) return std::nullopt;
    std::optional<std::uint32_t> id = Find(path);
    if (!id) {
        const std::string prefix = PrefixOf(path);
        id = Add(Intern(prefix), path.substr(prefix.size()));
    }
    KeptPicture& p = pictures_[*id];
    // Even a picture dated by the index is asked for once a round, because its file may have
    // changed since. The known date is returned meanwhile.
    if (!p.Asked && reader_) {
        // Before the index is there, the picture waits for it: what it knows is not read again.
        p.Asked = p.Waiting = true;
        if (index_)
            Ask(p.Folder, {p.Name}, true);
        else
            wanted_.push_back(path);
    }
    if (p.State != DateState::Dated) return std::nullopt;
    return p.Date;
}

// The request is what counts here, so the date is dropped.
void DateKeeper::Expect(const std::string& path) { DateOf(path); }

std::string DateKeeper::CaptionDate(const std::string& path) {
    const std::optional<media::PhotoDate> date = DateOf(path);
    if (!date) return std::string();
    std::string text = services_.LongDate(CalendarDay{date->year, date->month, date->day});
    if (!setup_.ThisDay) return text;
    ThisDayPictures();  // today as it is now
    // Compares with the today_ just refreshed. A picture of the same day last year gets " (1 year
    // ago)", one of three years back " (3 years ago)".
    if (const std::optional<int> years = YearsAgo(*date))
        text += " (" + std::to_string(*years) + (*years == 1 ? " year ago)" : " years ago)");
    return text;
}

std::optional<int> DateKeeper::YearsAgo(const media::PhotoDate& date) const {
    // This year's pictures and later ones do not count, so a result is at least 1. A picture of 29
    // February 2020 gives 3 on 28 February 2023; in 2024 it gives nothing on the 28th and 4 on the
    // 29th.
    if (date.year >= today_.Year) return std::nullopt;
    const bool sameDay = date.month == today_.Month && date.day == today_.Day;
    // A 29 February comes on 28 February in a year that has none.
    const bool leapDay = date.month == 2 && date.day == 29 && today_.Month == 2 && today_.Day == 28 &&
                         !media::IsLeapYear(today_.Year);
    if (!sameDay && !leapDay) return std::nullopt;
    return today_.Year - date.year;
}

std::optional<int> DateKeeper::YearsAgo(std::uint32_t id) const {
    const KeptPicture& p = pictures_[id];
    if (p.State != DateState::Dated) return std::nullopt;
    return YearsAgo(p.Date);
}

void DateKeeper::NoteThisDay(std::uint32_t id) {
    if (YearsAgo(id)) thisDay_.push_back(id);
}

const std::vector<std::uint32_t>& DateKeeper::ThisDayPictures() {
    const CalendarDay today = services_.Today();
    // After midnight the list is built afresh in the order of the ids, and dates that come later
    // are added at its end. The caller gets the live list, which can change with the next report.
    if (today != today_) {
        today_ = today;
        thisDay_.clear();
        for (std::uint32_t id = 0; id < pictures_.size(); ++id) NoteThisDay(id);
    }
    return thisDay_;
}

void DateKeeper::Rewalk() {
    if (!setup_.ReadAll) return;
    for (const auto& walk : walks_) walk->Restart();
    walking_ = 0;
    walkDone_ = walks_.empty();
    // Clearing Listed lets Confirm list a folder again before the walk returns to it, and lets the
    // end of the walk tell which folders it did not reach.
    for (Folder& f : folders_) f.Listed = false;
    // A picture the reader still owes an answer for stays asked, so it is not handed over twice;
    // the others may be asked for again.
    for (KeptPicture& p : pictures_) p.Asked = p.Waiting;
    // Walked folders are queued by their new listings. A list has none, so its folders are queued
    // here.
    if (setup_.Source.Mode == settings::PictureMode::CustomList)
        for (std::uint32_t folder = 0; folder < folders_.size(); ++folder) Queue(folder);
    HandOut();
    if (WantsSteps) WantsSteps();
}

void DateKeeper::TakeReports(std::vector<DateReport> reports) {
    for (DateReport& report : reports) {
        const std::uint32_t folder = Intern(report.Folder);
        for (DateFound& found : report.Files) {
            const std::optional<std::uint32_t> id = FindIn(folder, found.Name);
            // Cleared whatever the outcome, or the next Rewalk would take the picture for one
            // still with the reader.
            if (id) pictures_[*id].Waiting = false;
            switch (found.What) {
            case DateFound::Outcome::Read:
                // The index learns the date even when the table has no row for the picture.
                if (index_) index_->Put(report.Folder, found.Name, {found.Size, found.WriteTime, found.Date});
                if (id) SetDate(*id, found.Date ? DateState::Dated : DateState::Undated, found.Date);
                break;
            case DateFound::Outcome::Unchanged:
                break;  // the index's date, taken already
            case DateFound::Outcome::Gone:
                // Keeps every other name of the folder and so drops just this one.
                if (index_) index_->Prune(report.Folder, [&](const std::string& name) { return name != found.Name; });
                if (id) pictures_[*id].Present = false;
                break;
            case DateFound::Outcome::NotRead:
                // A date the index gave survives a failed read. Only a picture with no answer yet
                // becomes Undated, and the index is not told, so the failure is not kept as a date
                // of none.
                if (id && pictures_[*id].State == DateState::Unknown) SetDate(*id, DateState::Undated, std::nullopt);
                break;
            }
        }
    }
    // The finished jobs have made room for waiting folders; this keeps the reader supplied between
    // steps.
    HandOut();
    if (dated_ && DatesChanged) {
        dated_ = false;
        DatesChanged();
    }
    if (Filled() && WantsSteps) WantsSteps();
}

void DateKeeper::Save(bool later) {
    if (!setup_.Saves || !index_ || !index_->Changed() || setup_.IndexPath.empty()) return;
    // Written in one step by the storage; an index that cannot be saved is read again by
    // the next show.
    std::string text = settings::WriteDateIndex(*index_);
    // The text holds everything up to now, so the index is marked saved as soon as the writing is
    // handed over, and a change made after that counts as new. A direct write marks it only on
    // success, so after a failure the next Save tries again.
    if (later) {
        storage_.WriteTextBehind(setup_.IndexPath, [text = std::move(text)] { return text; });
        index_->MarkSaved();
    } else if (storage_.WriteText(setup_.IndexPath, text)) {
        index_->MarkSaved();
    }
}

}  // namespace display
