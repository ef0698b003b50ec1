// Duration text parsing (stub until the implementation lands).
#include "display/Duration.h"

namespace display {

std::string DurationNumber(const std::string&) { return "0"; }
std::optional<std::int32_t> RoundedInterval(const std::string&) { return 0; }

}  // namespace display
