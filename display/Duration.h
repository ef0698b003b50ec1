// The picture interval: the number at the start of the settings' duration text, and
// its rounding to whole milliseconds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace display {

// The decimal number (optional sign, digits, optional fraction) at the start of text, as
// the plain text of its value: "1500 ms" -> "1500", "02.50" -> "2.5", "abc" or "" -> "0".
std::string DurationNumber(const std::string& text);

// number (as DurationNumber gives it) rounded to the nearest whole number, a half to the
// even neighbour; nullopt when the result does not fit a signed 32-bit integer.
std::optional<std::int32_t> RoundedInterval(const std::string& number);

}  // namespace display
