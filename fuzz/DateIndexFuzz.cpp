// libFuzzer target for the date index file. Any bytes must give an index or none without a
// crash, and an index that was read must write out to one that reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "settings/DateIndex.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<settings::DateIndex> index = settings::ReadDateIndex(text);
    if (!index) return 0;
    const std::optional<settings::DateIndex> again = settings::ReadDateIndex(settings::WriteDateIndex(*index));
    if (!again || again->All() != index->All()) std::abort();
    return 0;
}
