// The dates of the Windows show: a date worker for each show, today on the machine's
// local clock, and the user's long date format as the system writes it for the user's
// locale.
#pragma once

#include "display/DateServices.h"

namespace win32 {

class WinDates : public display::DateServices {
public:
    std::unique_ptr<display::DateReader> CreateReader() override;
    display::CalendarDay Today() override;
    // GetDateFormatEx with DATE_LONGDATE for the user's locale; the day as "2015-03-14"
    // when the system cannot write it.
    std::string LongDate(const display::CalendarDay& day) override;
};

}  // namespace win32
