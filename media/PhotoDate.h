// When a photo was taken, as its EXIF says: DateTimeOriginal, else DateTimeDigitized,
// else DateTime, each with its offset tag where there is one. The EXIF is looked for in
// JPEG's APP1, PNG's eXIf, WebP's EXIF chunk, a HEIF or AVIF file's Exif item, or a file
// that is TIFF itself; what is read is bounded (MaxDateReadBytes), never the whole file.
#pragma once

#include <cstdint>
#include <optional>

#include "media/ByteSource.h"

namespace media {

// The most bytes one date read fetches from its source, and how far into a JPEG or PNG
// file its EXIF may start: one that starts later counts as none. (WebP keeps its EXIF
// after the pixels and HEIF wherever its item list says: there it is fetched where it
// lies, within the same count of bytes.)
constexpr std::uint64_t MaxDateReadBytes = 256 * 1024;

struct PhotoDate {
    // The wall-clock time of the camera, as the EXIF gives it.
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    bool hasOffset = false;
    int offsetMinutes = 0;  // east of UTC, when hasOffset
    bool operator==(const PhotoDate& o) const {
        return year == o.year && month == o.month && day == o.day && hour == o.hour && minute == o.minute &&
               second == o.second && hasOffset == o.hasOffset && offsetMinutes == o.offsetMinutes;
    }
};

struct DateRead {
    std::optional<PhotoDate> date;
    std::uint64_t bytesRead = 0;  // fetched from the source
};

// Reads the date a photo was taken. writeTime is the file's last-write time in Windows
// file-time units (100 ns since 1601-01-01 UTC), 0 when unknown: a date more than a day
// after it is a clock set wrong, not a date. Dates that cannot be (year 0, a 31 April,
// a camera's 1970-01-01 00:00 before its clock was set) are none either; the next tag
// is tried then.
DateRead ReadPhotoDate(ByteSource& source, std::uint64_t writeTime = 0);

// The date in a "YYYY:MM:DD HH:MM:SS" text, checked; "-" also separates the date.
std::optional<PhotoDate> ParseExifDateTime(const char* text, std::size_t length);
// Whether the date and time of the day can be a photo's (the checks the text's date passes).
bool PossibleDate(const PhotoDate& date);

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(int year, int month, int day);
// Whether the year has a 29 February.
bool IsLeapYear(int year);
int DaysInMonth(int year, int month);

}  // namespace media
