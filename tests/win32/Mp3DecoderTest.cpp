// The MP3 decoder on files the player test cannot look into: a large tag is passed over
// unread, and the samples of a file whose format changes come out in their formats.
#include <windows.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "fixtures/Paths.h"
#include "support/PictureWriter.h"
#include "support/TempDir.h"
#include "media/Mp3Decoder.h"
#include "win32/platform/WinFileSource.h"

namespace {

// An ID3v2.4 tag of body bytes (zeros but for a frame header), then song.
std::string Tagged(std::size_t body, const std::string& song) {
    const auto size = static_cast<unsigned>(body);
    std::string tag = std::string("ID3\x04\x00\x00", 6) + char((size >> 21) & 0x7F) + char((size >> 14) & 0x7F) +
                      char((size >> 7) & 0x7F) + char(size & 0x7F);
    tag += "APIC";
    tag.resize(10 + body, '\xFF');  // sync patterns throughout, were they read
    return tag + song;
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

TEST(Mp3Decoder, SkipsATagOfTwentyMegabytesWithoutReadingIt) {
    testsupport::TempDir dir("decoder");
    ASSERT_TRUE(dir.Ok());
    const std::string song = testsupport::ReadBytes(fixtures::Path("song1.mp3"));
    const std::string path = dir.File("tagged.mp3");
    const std::size_t tag = 20 * 1024 * 1024;
    ASSERT_TRUE(testsupport::WriteBytes(path, Tagged(tag, song)));

    std::string error;
    auto decoder = media::Mp3Decoder::Open(win32::OpenFileSource(path), error);
    ASSERT_TRUE(decoder) << error;
    const auto parts = ReadAll(*decoder);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].first, (media::PcmFormat{44100, 2}));
    EXPECT_NEAR(parts[0].second, 1.0, 0.01);
    // The tag's header, the song, and a little more for looking at its end twice.
    EXPECT_LT(decoder->BytesRead(), song.size() + 64 * 1024);
}

TEST(Mp3Decoder, GivesEachPartOfASongThatChangesFormatInItsOwnFormat) {
    testsupport::TempDir dir("decoder");
    ASSERT_TRUE(dir.Ok());
    const std::string stereo = testsupport::ReadBytes(fixtures::Path("song1.mp3"));  // 1.0 s
    const std::string mono = testsupport::ReadBytes(fixtures::Path("mono22k.mp3"));  // 0.5 s
    const std::string path = dir.File("joined.mp3");
    ASSERT_TRUE(testsupport::WriteBytes(path, stereo + mono + stereo));

    std::string error;
    auto decoder = media::Mp3Decoder::Open(win32::OpenFileSource(path), error);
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

}  // namespace
