// libFuzzer target for the show's state file. Any bytes must give a state or none without
// a crash, and a state that was read must write out to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "settings/ShowState.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<settings::ShowState> state = settings::ReadShowState(text);
    if (!state) return 0;
    const std::string written = settings::WriteShowState(*state);
    const std::optional<settings::ShowState> again = settings::ReadShowState(written);
    if (!again || !(*again == *state)) std::abort();
    return 0;
}
