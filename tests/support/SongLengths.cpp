/*
 * Makes MP3 test songs by overwriting the frame count in an encoded song's info frame, and checks
 * the length the decoder then reports. Each case pairs such a song with a file size, an output
 * format and whether the count should be believed. Large files cost no memory, because a repeating
 * source supplies the zeros after the song.
 */
#include "tests/support/SongLengths.h"

#include <memory>

#include "media/Mp3Decoder.h"
#include "tests/support/RepeatingSource.h"

namespace testsupport {

std::string WithFrameCount(std::string song, std::uint32_t frames) {
    std::size_t at = song.find("Info");
    if (at == std::string::npos || at > 64) at = song.find("Xing");
    // The tag is followed by four flag bytes, whose lowest bit says that a frame count is present,
    // and then by the count, big-endian: 932067 is written as 00 0E 38 E3.
    if (at == std::string::npos || at > 64 || at + 12 > song.size() || !(song[at + 7] & 1)) return {};
    for (int i = 0; i < 4; ++i) song[at + 8 + i] = static_cast<char>(frames >> (24 - 8 * i));
    return song;
}

std::vector<SongLength> SongLengths(const std::string& high, const std::string& low) {
    // A frame of layer II, 128 kbit/s at 44.1 kHz, of nothing: libmpg123 (layer III only)
    // passes over it to the frame after.
    const std::string layer2 = std::string("\xFF\xFD\x80\x00", 4) + std::string(413, '\0');
    return {
        {"as encoded", high, 0, true, 0, true},
        {"2^31 frames in the song", WithFrameCount(high, 0x7FFFFFFF), 0, true, 0x7FFFFFFF, false},
        {"the same behind two frames of layer II", layer2 + layer2 + WithFrameCount(high, 0x7FFFFFFF), 0, true,
         0x7FFFFFFF, false},
        // The most that libmpg123 takes where long has 32 bits: ULONG_MAX / 4 / 1152.
        {"932 067 frames in 30 MB", WithFrameCount(high, 932067), 30u << 20, true, 932067, true},
        {"932 068 frames in 30 MB", WithFrameCount(high, 932068), 30u << 20, true, 932068, false},
        // 576 samples a frame: 4.0e8 at 8 kHz, 2.2e9 (past 2^31) at 44.1 kHz.
        {"700 000 frames at 8 kHz in 20 MB", WithFrameCount(low, 700000), 20u << 20, false, 700000, true},
        {"the same at 44.1 kHz", WithFrameCount(low, 700000), 20u << 20, true, 700000, false},
    };
}

std::string LengthFault(const SongLength& c) {
    if (c.song.empty()) return "no info frame in the song";
    std::string error;
    const auto decoder =
        media::Mp3Decoder::Open(std::make_unique<RepeatingSource>(c.song, "", c.size ? c.size : c.song.size()), error,
                                c.atPlayerRate ? media::PcmFormat{44100, 2} : media::PcmFormat{});
    if (!decoder) return "not opened: " + error;
    const std::int64_t frames = decoder->Frames();
    // A count that should be passed over may give any other length; only the count itself is a
    // fault then.
    if (c.frames ? (frames == c.frames) != c.used : frames < 30 || frames > 45)
        return "the song's length is " + std::to_string(frames) + " frames";
    // Only songs at their own size are played through; the others have megabytes of zeros behind
    // them.
    if (c.size == 0) {
        std::uint8_t buffer[17640];
        std::size_t done = 0, bytes = 0;
        while (decoder->Read(buffer, sizeof buffer, done) != media::Mp3Decoder::Result::End) bytes += done;
        // The loop leaves out the read that reports the end, so its bytes are added here. The 2 is
        // the bytes in a 16-bit sample.
        const double seconds = static_cast<double>(bytes + done) /
                               (static_cast<double>(decoder->Format().rate) * decoder->Format().channels * 2);
        if (seconds < 0.9 || seconds > 1.1) return "it plays for " + std::to_string(seconds) + " s";
    }
    return {};
}

}  // namespace testsupport
