// libFuzzer target for the show's state file, read as the show reads it (in pieces, up to
// its size limit). Any bytes must give a state or none without a crash, the same as the
// text read whole gives, and a state that was read must write out to a text that reads
// back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "MemoryStorage.h"
#include "settings/ShowState.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    MemoryStorage storage;
    storage.text.assign(text);
    storage.pieceSize = (1 + size % 7) * (size > (1 << 20) ? 4096 : 1);
    const std::optional<settings::ShowState> state = settings::LoadShowState(storage, settings::StateFileName);
    if (size > settings::MaxStateBytes) {
        if (state) std::abort();
        return 0;
    }
    if (!(state == settings::ReadShowState(text))) std::abort();
    if (!state) return 0;
    const std::string written = settings::WriteShowState(*state);
    const std::optional<settings::ShowState> again = settings::ReadShowState(written);
    if (!again || !(*again == *state)) std::abort();
    return 0;
}
