// What the show needs from the machine to know when its pictures were taken: a reader of
// dates working apart from the window thread, one per show, and the calendar (today's
// date and the user's own way of writing a date). The Windows programs give both from
// win32/; the native tests answer them with fakes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "media/PhotoDate.h"
#include "settings/DateIndex.h"

namespace display {

// A picture whose date is asked for, with the size and write time the index knows it by
// (known false: the index does not know it).
struct DateAsk {
    std::string Name;
    bool Known = false;
    std::uint64_t Size = 0, WriteTime = 0;
};

// The pictures of one folder (a path ending in "\") whose dates are asked for.
struct DateJob {
    std::string Folder;
    std::vector<DateAsk> Files;
};

// What the reader found of one picture.
struct DateFound {
    enum class Outcome {
        Read,       // the date was read from the file (or found to be none)
        Unchanged,  // the file is as the index knows it: not read again
        Gone,       // no such file
        NotRead,    // not opened: its data is not on this machine (a cloud placeholder), or it cannot be read
    };
    std::string Name;
    Outcome What = Outcome::Read;
    std::uint64_t Size = 0, WriteTime = 0;
    std::optional<media::PhotoDate> Date;
};

struct DateReport {
    std::string Folder;
    std::vector<DateFound> Files;
};

// Reads dates off the window thread, at a low priority. Its reports come on the window
// thread, in batches, in the order the jobs were given (urgent ones first); nothing comes
// once it is destroyed, and a read under way then ends quickly.
class DateReader {
public:
    virtual ~DateReader() = default;
    // Reads the index file at path before any job; Indexed gets it (an empty index when
    // there is none, it cannot be read or it is damaged).
    virtual void LoadIndex(const std::string& path) = 0;
    // Stats each file of the job and reads the dates of those the index does not know as
    // they are. An urgent job goes before every job not yet begun.
    virtual void Read(DateJob job, bool urgent) = 0;
    // Jobs given and not yet reported.
    virtual std::size_t Pending() const = 0;

    std::function<void(settings::DateIndex)> Indexed;
    std::function<void(std::vector<DateReport>)> Reported;
};

// A day of the calendar.
struct CalendarDay {
    int Year = 0, Month = 0, Day = 0;
    bool operator==(const CalendarDay& o) const { return Year == o.Year && Month == o.Month && Day == o.Day; }
    bool operator!=(const CalendarDay& o) const { return !(*this == o); }
};

class DateServices {
public:
    virtual ~DateServices() = default;
    // A reader for one show; null when none can be made (the show then knows no dates).
    virtual std::unique_ptr<DateReader> CreateReader() = 0;
    // Today, on the machine's local clock.
    virtual CalendarDay Today() = 0;
    // The day in the user's own long date format ("Saturday, 14 March 2015").
    virtual std::string LongDate(const CalendarDay& day) = 0;
};

}  // namespace display
