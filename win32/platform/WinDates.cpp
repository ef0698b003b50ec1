// WinDates: the worker of win32/platform/DateWorker, GetLocalTime and GetDateFormatEx.
#include "win32/platform/WinDates.h"

#include <windows.h>

#include <cstdio>

#include "win32/platform/DateWorker.h"
#include "win32/platform/Utf8.h"

namespace win32 {

// A worker that does not report Ok is destroyed here and null returned in its place, so the caller
// has to test the result.
std::unique_ptr<display::DateReader> WinDates::CreateReader() {
    auto worker = std::make_unique<DateWorker>();
    if (!worker->Ok()) return nullptr;
    return worker;
}

display::CalendarDay WinDates::Today() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return {now.wYear, now.wMonth, now.wDay};
}

std::string WinDates::LongDate(const display::CalendarDay& day) {
    SYSTEMTIME date{};
    date.wYear = static_cast<WORD>(day.Year);
    date.wMonth = static_cast<WORD>(day.Month);
    date.wDay = static_cast<WORD>(day.Day);
    wchar_t text[128];
    const int n = GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_LONGDATE, &date, nullptr, text, 128, nullptr);
    // The count includes the closing null: 15 means 14 characters of text. 0 is a failure and 1 an
    // empty text, and both fall through to the plain form.
    if (n > 1) return Narrow(text, n - 1);
    char plain[16];
    std::snprintf(plain, sizeof plain, "%04d-%02d-%02d", day.Year, day.Month, day.Day);
    return plain;
}

}  // namespace win32
