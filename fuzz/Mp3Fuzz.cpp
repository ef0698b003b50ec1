// libFuzzer target for the MP3 decoder: open the bytes as a song and read it to its end,
// as the player does. A song refused says why; one opened gives whole sample frames of a
// format it can play, and ends. Inputs of an even size are read in the player's format
// (44100 Hz stereo, through libmpg123's resampler), odd ones in the song's own.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "media/Mp3Decoder.h"

namespace {

bool Playable(const media::PcmFormat& format) {
    return format.rate > 0 && (format.channels == 1 || format.channels == 2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    const media::PcmFormat output = size % 2 == 0 ? media::PcmFormat{44100, 2} : media::PcmFormat{};
    auto decoder = media::Mp3Decoder::Open(std::make_unique<media::MemorySource>(data, size), error, output);
    if (!decoder) {
        if (error.empty()) std::abort();
        return 0;
    }
    if (!Playable(decoder->Format()) || (output.rate > 0 && decoder->Format() != output)) std::abort();
    static std::uint8_t buffer[4608];  // a frame of 1152 stereo samples
    for (;;) {
        const std::size_t frame = static_cast<std::size_t>(decoder->Format().channels) * 2;
        std::size_t done = 0;
        const media::Mp3Decoder::Result result = decoder->Read(buffer, sizeof buffer, done);
        if (done > sizeof buffer || done % frame != 0) std::abort();
        if (result == media::Mp3Decoder::Result::End) break;
        if (result == media::Mp3Decoder::Result::NewFormat && (!Playable(decoder->Format()) || output.rate > 0))
            std::abort();
    }
    return 0;
}
