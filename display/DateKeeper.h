// The show's knowledge of when its pictures were taken, on the window thread: the date
// index (read by the reader as the show starts), the pictures whose dates the show needs (every picture
// of the source, found folder by folder and taken from the index step by step, for the
// orders by date; or only those shown, for the caption), what to ask the reader next, what
// its reports say, and the index written back when the show ends and now and then while
// it runs.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "display/DateServices.h"
#include "display/PictureWalk.h"
#include "display/ShowSource.h"
#include "settings/DateIndex.h"
#include "settings/Settings.h"
#include "toolkit/FileSystem.h"

namespace display {

// Where a picture's date stands for the show.
enum class DateState : std::uint8_t {
    Unknown,  // not read yet
    Dated,
    Undated,  // read, and it holds none (or it could not be read)
};

// The seconds of a date's clock since 1970, as the orders by date compare them.
std::int64_t ClockSeconds(const media::PhotoDate& date);

struct KeptPicture {
    std::uint32_t Folder = 0;
    std::string Name;
    DateState State = DateState::Unknown;
    media::PhotoDate Date;  // when Dated
    std::int64_t When = 0;  // the seconds of its clock since 1970, when Dated
    bool Present = true;    // not found gone
    bool Asked = false;     // handed to the reader in this round
    bool Waiting = false;   // and not reported yet
};

class DateKeeper {
public:
    // How many folders one step lists, and how many pictures of the index or of a list one
    // step takes in: each step stays a few milliseconds of the window thread.
    static constexpr int FoldersPerStep = 4;
    static constexpr std::size_t PicturesPerStep = 1000;
    // The most jobs handed to the reader at a time, and the most pictures of one job, so
    // that a picture wanted for its caption never waits behind a whole library.
    static constexpr std::size_t JobsAhead = 8;
    static constexpr std::size_t PicturesPerJob = 256;

    struct Setup {
        ShowSource Source;
        // Every picture of the source (for the orders by date), or only those asked for.
        bool ReadAll = false;
        // Where the index lives; empty: it is neither read nor written.
        std::string IndexPath;
        bool Saves = false;  // the preview reads the index but leaves the file as it is
        bool ThisDay = false;  // the caption says how many years ago a picture of this day was taken
    };

    // The reader reads the index first (a missing or damaged one is an empty index).
    DateKeeper(toolkit::FileSystem& files, settings::SettingsStorage& storage, DateServices& services, Setup setup);
    ~DateKeeper();
    DateKeeper(const DateKeeper&) = delete;
    DateKeeper& operator=(const DateKeeper&) = delete;

    // The date of the picture at path as far as it is known now; a picture not known yet is
    // asked for at once (urgent: it is shown).
    std::optional<media::PhotoDate> DateOf(const std::string& path);
    // A picture that will be shown soon: asked for ahead, when it is not known.
    void Expect(const std::string& path);
    // What the caption says after the picture's name: its date in the user's long format
    // (and, with On This Day, how many years ago a picture of this day was taken); empty
    // when it holds none or it is not known yet.
    std::string CaptionDate(const std::string& path);

    // Some work between pictures: a few folders listed, a part of the index or of the list
    // taken in, jobs handed to the reader. True while there is more to do.
    bool Step();
    // Lists the next folder of the source now (takes in the next entries of a list), when
    // there is one left; false once every folder has been listed.
    bool WalkOn();
    bool WalkDone() const { return walkDone_; }
    // A new round: every folder of the source is listed again as the steps reach it, and
    // each picture's file is looked at again, so that what is new, changed or gone is found.
    void Rewalk();
    // Every picture of the source found and its date known (or none): the index is full.
    bool Filled() const;

    // The pictures known to the show, by id; an id stays the same picture for the show.
    const std::vector<KeptPicture>& Pictures() const { return pictures_; }
    std::string PathOf(std::uint32_t id) const;
    std::optional<std::uint32_t> Find(const std::string& path) const;
    // Whether the picture is still there, as far as a listing of its folder during this
    // show says: a folder not listed yet is listed now (the picture's turn came before the
    // walk reached it).
    bool Confirm(std::uint32_t id);
    // Case-blind order of the pictures' paths: the folder, then the name.
    bool PathLess(std::uint32_t a, std::uint32_t b) const;

    // Each file of the source's folders the index knows (each entry of a list), with its
    // folder (a path ending in "\"), whether or not the show has taken it in yet; those of
    // a folder listed already only when the listing had them.
    void ForEachInIndex(
        const std::function<void(const std::string& folder, const std::string& name, const settings::DatedFile&)>& visit)
        const;
    // Whether a file of that name is one of the source's pictures (a list's entries all are).
    bool Listable(const std::string& name) const;
    // Whether path may be a picture of the source: in one of its folders, of its types (or
    // an entry of its list).
    bool InSource(const std::string& path) const;
    // Takes in the picture at path now (with what the index knows of it).
    std::uint32_t Take(const std::string& path);

    // Whether the picture was taken on this day of the year (a 29 February on 28 February
    // in a year that has none) in an earlier year, and how many years ago.
    std::optional<int> YearsAgo(std::uint32_t id) const;
    std::optional<int> YearsAgo(const media::PhotoDate& date) const;
    // The pictures found taken on this day in earlier years, in the order their dates came
    // to be known; rebuilt when the day changes.
    const std::vector<std::uint32_t>& ThisDayPictures();

    // Raised when a picture's date has become known, or changed; and when there are steps
    // to take again (a new walk) or the index has become full.
    std::function<void()> DatesChanged;
    std::function<void()> WantsSteps;

    // Writes the index when it changed since it was read or last written; never by a keeper
    // that does not save. later: its text is made now and written off the window thread.
    void Save(bool later = false);
    // No more reading: the reader stops, and nothing more is asked.
    void Stop() { reader_.reset(); }
    // The index, once the reader has read it; null before.
    const settings::DateIndex* Index() const { return index_ ? &*index_ : nullptr; }
    // Raised when the index has come.
    std::function<void()> Indexed;

private:
    struct Folder {
        std::string Prefix;  // the path up to and with its last backslash
        bool Listed = false;
        bool Queued = false;  // its pictures wait to be asked for
        std::unordered_map<std::string, std::uint32_t> Pictures;  // by name
    };

    std::uint32_t Intern(const std::string& prefix);
    std::uint32_t Add(std::uint32_t folder, const std::string& name);
    std::optional<std::uint32_t> FindIn(std::uint32_t folder, const std::string& name) const;
    // A listing of folder: its pictures present, the others of it gone (and forgotten by
    // the index); its pictures then wait to be asked for.
    void TakeListing(std::uint32_t folder, const std::vector<std::string>& names);
    void Queue(std::uint32_t folder);
    void Ask(std::uint32_t folder, std::vector<std::string> names, bool urgent);
    void MakeWalks();
    void TakeIndex(settings::DateIndex index);
    // Forgets what the index holds of a folder just listed that the listing did not have
    // (of a name the source's patterns take).
    void PruneListed(const std::string& prefix, const std::unordered_map<std::string, bool>& present);
    void TakeReports(std::vector<DateReport> reports);
    // The date the index gives a picture not read yet (its file not checked yet).
    void FromIndex(std::uint32_t id);
    void SetDate(std::uint32_t id, DateState state, const std::optional<media::PhotoDate>& date);
    bool Covers(const std::string& prefix) const;
    bool StepIndex();
    bool StepList();
    void HandOut();
    void NoteThisDay(std::uint32_t id);

    toolkit::FileSystem& files_;
    settings::SettingsStorage& storage_;
    DateServices& services_;
    Setup setup_;
    std::unique_ptr<DateReader> reader_;
    std::optional<settings::DateIndex> index_;
    std::vector<std::string> wanted_;  // pictures asked for before the index came

    std::vector<KeptPicture> pictures_;
    std::vector<Folder> folders_;
    std::unordered_map<std::string, std::uint32_t> folderIds_;

    std::vector<std::unique_ptr<PictureWalk>> walks_;
    std::size_t walking_ = 0;
    bool walkDone_ = true;
    // Taken in step by step: the index's folders the source covers.
    std::vector<std::string> indexFolders_;
    std::size_t nextIndexFolder_ = 0;
    std::size_t nextEntry_ = 0;  // a list: the next of its entries to take in
    bool listDone_ = true;

    std::deque<std::uint32_t> waiting_;  // folders whose pictures wait to be asked for
    bool dated_ = false;                 // a date became known since DatesChanged was raised

    std::vector<std::uint32_t> thisDay_;
    CalendarDay today_;
};

}  // namespace display
