// The MP3 decoder over byte sources: a song read to its end, a large tag passed over
// unread, a file whose format changes given in its formats, and the reason for every file
// that is no song.
#include "media/Mp3Decoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "MediaTesting.h"
#include "tests/support/SongLengths.h"

namespace {

using mediatest::ReadFile;
using mediatest::SongPath;

// An ID3v2.4 tag of body bytes (sync patterns throughout, were they read), then song.
std::string Tagged(std::size_t body, const std::string& song) {
    const auto size = static_cast<unsigned>(body);
    std::string tag = std::string("ID3\x04\x00\x00", 6) + char((size >> 21) & 0x7F) + char((size >> 14) & 0x7F) +
                      char((size >> 7) & 0x7F) + char(size & 0x7F);
    tag += "APIC";
    tag.resize(10 + body, '\xFF');
    return tag + song;
}

std::unique_ptr<media::ByteSource> Memory(const std::string& bytes) {
    return std::make_unique<media::MemorySource>(bytes.data(), bytes.size());
}

// Reads the whole song; the formats in order with the seconds of samples in each.
std::vector<std::pair<media::PcmFormat, double>> ReadAll(media::Mp3Decoder& decoder) {
    std::vector<std::pair<media::PcmFormat, double>> parts{{decoder.Format(), 0.0}};
    std::vector<std::uint8_t> buffer(17640);
    for (;;) {
        std::size_t done = 0;
        const media::Mp3Decoder::Result result = decoder.Read(buffer.data(), buffer.size(), done);
        const media::PcmFormat& f = parts.back().first;
        parts.back().second += double(done) / (f.rate * f.channels * 2);
        if (result == media::Mp3Decoder::Result::End) return parts;
        if (result == media::Mp3Decoder::Result::NewFormat) parts.push_back({decoder.Format(), 0.0});
    }
}

TEST(Mp3Decoder, ReadsASongFromAFileToItsEnd) {
    std::string error;
    auto decoder = media::Mp3Decoder::Open(media::FileSource::Open(SongPath("song1.mp3")), error);
    ASSERT_TRUE(decoder) << error;
    const auto parts = ReadAll(*decoder);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].first, (media::PcmFormat{44100, 2}));
    EXPECT_NEAR(parts[0].second, 1.0, 0.01);
    EXPECT_GE(decoder->BytesRead(), ReadFile(SongPath("song1.mp3")).size());
}

TEST(Mp3Decoder, SkipsATagOfTwentyMegabytesWithoutReadingIt) {
    const std::string song = ReadFile(SongPath("song1.mp3"));
    ASSERT_FALSE(song.empty());
    const std::string tagged = Tagged(20 * 1024 * 1024, song);
    std::string error;
    auto decoder = media::Mp3Decoder::Open(Memory(tagged), error);
    ASSERT_TRUE(decoder) << error;
    const auto parts = ReadAll(*decoder);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].first, (media::PcmFormat{44100, 2}));
    EXPECT_NEAR(parts[0].second, 1.0, 0.01);
    // The tag's header, the song, and a little more for looking at its end twice.
    EXPECT_LT(decoder->BytesRead(), song.size() + 64 * 1024);
}

TEST(Mp3Decoder, GivesEachPartOfASongThatChangesFormatInItsOwnFormat) {
    const std::string stereo = ReadFile(SongPath("song1.mp3"));  // 1.0 s
    const std::string mono = ReadFile(SongPath("mono22k.mp3"));  // 0.5 s
    const std::string joined = stereo + mono + stereo;
    std::string error;
    auto decoder = media::Mp3Decoder::Open(Memory(joined), error);
    ASSERT_TRUE(decoder) << error;
    const auto parts = ReadAll(*decoder);
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].first, (media::PcmFormat{44100, 2}));
    EXPECT_EQ(parts[1].first, (media::PcmFormat{22050, 1}));
    EXPECT_EQ(parts[2].first, (media::PcmFormat{44100, 2}));
    // Each joined file keeps its encoder's delay and padding: about 100 ms at 22050 Hz.
    EXPECT_NEAR(parts[0].second, 1.0, 0.15);
    EXPECT_NEAR(parts[1].second, 0.5, 0.15);
    EXPECT_NEAR(parts[2].second, 1.0, 0.15);
}

// With an output format every song comes in it, resampled and mixed by libmpg123, and
// a file whose format changes midway does not change what it gives.
TEST(Mp3Decoder, GivesEverySongInTheOutputFormatAskedFor) {
    const std::string stereo = ReadFile(SongPath("song1.mp3"));      // 1.0 s at 44100 Hz
    const std::string mono = ReadFile(SongPath("mono22k.mp3"));      // 0.5 s at 22050 Hz, mono
    const std::string high = ReadFile(SongPath("stereo48k.mp3"));    // 1.0 s at 48000 Hz
    struct Case {
        const char* name;
        std::string bytes;
        media::PcmFormat output;
        double seconds;
    } cases[] = {
        {"44100 Hz stereo as it is", stereo, {44100, 2}, 1.0},
        {"22050 Hz mono to 44100 Hz stereo", mono, {44100, 2}, 0.5},
        {"48000 Hz to 44100 Hz", high, {44100, 2}, 1.0},
        {"44100 Hz stereo to 32000 Hz mono", stereo, {32000, 1}, 1.0},
        // Each joined file keeps its encoder's delay and padding.
        {"three formats joined", stereo + mono + high, {44100, 2}, 2.65},
    };
    for (const Case& c : cases) {
        std::string error;
        auto decoder = media::Mp3Decoder::Open(Memory(c.bytes), error, c.output);
        ASSERT_TRUE(decoder) << c.name << ": " << error;
        const auto parts = ReadAll(*decoder);
        ASSERT_EQ(parts.size(), 1u) << c.name;
        EXPECT_EQ(parts[0].first, c.output) << c.name;
        EXPECT_NEAR(parts[0].second, c.seconds, 0.15) << c.name;
    }
}

// An encoder's info frame gives the song's length in frames, from which libmpg123 works
// out where the last sample lies: with its resampler, a frame at a time. A count no file
// of its size can hold (2^31 frames in a few KB) kept it busy for seconds, and so did one
// behind a frame of another layer, which libmpg123 passes over to the info frame. Neither
// is used, nor a count that libmpg123 takes in one build and not in the other (past
// 932 067 frames, or 2^31 samples at the rate given out): the frames there play as they
// come. Counts within all of it are used, for the song's exact end. The Windows tests run
// the same songs (tests/win32/PlayerTest.cpp).
TEST(Mp3Decoder, UsesOnlyALengthTheFileCanHoldAndEveryBuildTakes) {
    for (const testsupport::SongLength& c :
         testsupport::SongLengths(ReadFile(SongPath("stereo48k.mp3")), ReadFile(SongPath("mono8k.mp3"))))
        EXPECT_EQ(testsupport::LengthFault(c), "") << c.name;
    // A fuzzer's find: an info frame of 276M frames whose next frame cannot be read, so
    // that libmpg123 fails to tell the count it has taken; it is not used.
    const std::string found = ReadFile(std::string(LUMORA_FUZZ_REGRESSIONS) + "/mp3/InfoFrameWhoseNextFrameCannotBeRead.mp3");
    ASSERT_EQ(found.substr(0x24, 4), "Xing");
    std::string error;
    const auto decoder = media::Mp3Decoder::Open(Memory(found), error, {44100, 2});
    ASSERT_TRUE(decoder) << error;
    EXPECT_NE(decoder->Frames(), 0x10759FE0);
}

// Files that are no song are refused at Open, with a reason that says what was found.
TEST(Mp3Decoder, RefusesFilesThatAreNoSongSayingWhy) {
    const std::string song = ReadFile(SongPath("song1.mp3"));
    ASSERT_GT(song.size(), 2000u);
    // The song's first frame header with nothing valid after the frame it announces.
    std::string falseSync = song.substr(0, 4) + std::string(3000, '\x11');
    struct Case {
        const char* name;
        std::string bytes;
        const char* error;  // a part of the reason
    } cases[] = {
        {"empty", "", "empty"},
        {"text", "not a song at all\r\n", "no MPEG audio frame header at byte 0"},
        {"zero bytes only", std::string(1000, '\0'), "nothing but tags and zero bytes"},
        {"a tag only", Tagged(100, ""), "nothing but tags and zero bytes"},
        {"more than 64 KB of zeros", std::string(70000, '\0') + song, "more than 64 KB of zero bytes"},
        {"a frame header followed by no frame", falseSync, "no second MPEG audio frame"},
        {"a tag, then text", Tagged(100, "not a song"), "no MPEG audio frame header at byte 110"},
        {"a tag claiming more than the file", Tagged(100, song).substr(0, 50), "nothing but tags"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(media::Mp3Decoder::Open(Memory(c.bytes), error)) << c.name;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
    }
    std::string error;
    EXPECT_FALSE(media::Mp3Decoder::Open(nullptr, error));
    EXPECT_FALSE(error.empty());
}

// A song padded with zeros after its tag, or followed by junk, still plays; a song cut
// short plays up to the cut.
TEST(Mp3Decoder, PlaysSongsWithPaddingJunkOrACut) {
    const std::string song = ReadFile(SongPath("song1.mp3"));
    struct Case {
        const char* name;
        std::string bytes;
        double seconds, tolerance;
    } cases[] = {
        {"zeros after the tag", Tagged(50, std::string(5000, '\0') + song), 1.0, 0.01},
        {"junk after the song", song + std::string(3000, '\x5A'), 1.0, 0.05},
        {"cut in half", song.substr(0, song.size() / 2), 0.5, 0.1},
    };
    for (const Case& c : cases) {
        std::string error;
        auto decoder = media::Mp3Decoder::Open(Memory(c.bytes), error);
        ASSERT_TRUE(decoder) << c.name << ": " << error;
        const auto parts = ReadAll(*decoder);
        ASSERT_EQ(parts.size(), 1u) << c.name;
        EXPECT_NEAR(parts[0].second, c.seconds, c.tolerance) << c.name;
    }
}

}  // namespace
