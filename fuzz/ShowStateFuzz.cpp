// libFuzzer target for the show's state file, read as the show reads it (in pieces, up to
// its size limit, and a part of its round at a time). Any bytes must give a state or none
// without a crash, the same as the text read whole gives; read a part at a time, a state
// must come whole and undamaged, and anything else be no state or found damaged; and a
// state that was read must write out to a text that reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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

    const std::unique_ptr<settings::ShowStateReader> reader = settings::OpenShowState(storage, settings::StateFileName);
    if (!reader) std::abort();
    if (reader->Head()) {
        std::vector<std::string> coming, shown;
        while (reader->ReadRound(1 + size % 5, coming, shown)) {
        }
        if (state) {
            settings::ShowState parts = *reader->Head();
            parts.Round = shown;
            parts.Round.insert(parts.Round.end(), coming.begin(), coming.end());
            if (reader->Damaged() || !(parts == *state)) std::abort();
        } else if (!reader->Damaged()) {
            std::abort();
        }
    } else if (state) {
        std::abort();
    }
    if (!state) return 0;
    const std::string written = settings::WriteShowState(*state);
    const std::optional<settings::ShowState> again = settings::ReadShowState(written);
    if (!again || !(*again == *state)) std::abort();
    return 0;
}
