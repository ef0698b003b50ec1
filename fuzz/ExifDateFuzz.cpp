// libFuzzer target for the photo date reader: any bytes give a date that can be, or none,
// and never cost more reading than its bound.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "media/PhotoDate.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    media::MemorySource source(data, size);
    // 2027-01-04, as a Windows file time: dates after it are turned down too.
    for (const std::uint64_t writeTime : {std::uint64_t{0}, std::uint64_t{134434944000000000}}) {
        const media::DateRead read = media::ReadPhotoDate(source, writeTime);
        if (read.bytesRead > media::MaxDateReadBytes) std::abort();
        if (!read.date) continue;
        const media::PhotoDate& d = *read.date;
        if (d.year < 1800 || d.year > 9999 || d.month < 1 || d.month > 12 || d.day < 1 ||
            d.day > media::DaysInMonth(d.year, d.month) || d.hour < 0 || d.hour > 23 || d.minute < 0 ||
            d.minute > 59 || d.second < 0 || d.second > 60 || d.offsetMinutes < -14 * 60 || d.offsetMinutes > 14 * 60)
            std::abort();
    }
    return 0;
}
