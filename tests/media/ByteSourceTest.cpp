// The byte sources and the buffered reader the decoders read through: reads at and past
// the end, seeks either way, what is fetched, and read errors, which every decoder
// reports as a file that cannot be read.
#include "media/ByteSource.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "MediaTesting.h"
#include "media/Mp3Decoder.h"
#include "media/PictureDecoders.h"
#include "tests/support/GifWriter.h"
#include "tests/support/JpegWriter.h"
#include "tests/support/PictureBytes.h"

namespace {

using media::Failure;
using mediatest::FailingSource;

const std::string kBytes = "0123456789abcdefghij";  // 20 bytes

// ReadAt at offset for size bytes: what came back, or "error".
std::string ReadAt(media::ByteSource& source, std::uint64_t offset, std::size_t size) {
    std::string buffer(size, '?');
    std::size_t done = 99;
    if (!source.ReadAt(offset, buffer.data(), size, done)) return "error";
    return buffer.substr(0, done);
}

// Both sources over the same bytes read alike.
TEST(ByteSource, ReadsAtOffsetsUpToTheEnd) {
    mediatest::TempDir dir;
    std::unique_ptr<media::FileSource> file = media::FileSource::Open(dir.Write("bytes", kBytes));
    ASSERT_TRUE(file);
    media::MemorySource memory(kBytes.data(), kBytes.size());
    struct Case {
        std::uint64_t offset;
        std::size_t size;
        std::string expected;
    } cases[] = {
        {0, 5, "01234"}, {15, 5, "fghij"}, {15, 10, "fghij"}, {19, 1, "j"},
        {20, 4, ""},     {1000, 4, ""},    {0, 0, ""},        {1ull << 40, 1, ""},
    };
    for (media::ByteSource* source : {static_cast<media::ByteSource*>(file.get()), static_cast<media::ByteSource*>(&memory)}) {
        EXPECT_EQ(source->Size(), 20u);
        for (const Case& c : cases) EXPECT_EQ(ReadAt(*source, c.offset, c.size), c.expected) << c.offset << "+" << c.size;
    }
}

TEST(ByteSource, FileSourceOpensOnlyFilesThatAreThere) {
    mediatest::TempDir dir;
    EXPECT_FALSE(media::FileSource::Open(dir.File("missing")));
    EXPECT_FALSE(media::FileSource::Open(""));
    EXPECT_FALSE(media::FileSource::Open(dir.Path())) << "a directory";
    std::unique_ptr<media::FileSource> empty = media::FileSource::Open(dir.Write("empty", ""));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->Size(), 0u);
    EXPECT_EQ(ReadAt(*empty, 0, 4), "");
}

TEST(ByteReader, ReadsAcrossItsBufferAndSeeksEitherWay) {
    media::MemorySource memory(kBytes.data(), kBytes.size());
    media::ByteReader reader(memory, 6);
    EXPECT_EQ(reader.Size(), 20u);
    char out[32] = {};
    EXPECT_EQ(reader.Read(out, 14), 14u);  // three fills of six
    EXPECT_EQ(std::string(out, 14), "0123456789abcd");
    EXPECT_EQ(reader.Position(), 14u);
    EXPECT_EQ(reader.BytesFetched(), 18u);
    // Back inside the buffer: nothing fetched again.
    reader.Seek(13);
    EXPECT_EQ(reader.Read(out, 3), 3u);
    EXPECT_EQ(std::string(out, 3), "def");
    EXPECT_EQ(reader.BytesFetched(), 18u);
    // Back before it, and on past the end.
    reader.Seek(2);
    EXPECT_EQ(reader.Read(out, 2), 2u);
    EXPECT_EQ(std::string(out, 2), "23");
    reader.Seek(17);
    EXPECT_EQ(reader.Read(out, 10), 3u);
    EXPECT_EQ(std::string(out, 3), "hij");
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(reader.Read(out, 1), 0u);
    reader.Seek(1000);
    EXPECT_EQ(reader.Position(), 20u);
    EXPECT_FALSE(reader.Failed());
}

TEST(ByteReader, PeeksWithoutCopying) {
    media::MemorySource memory(kBytes.data(), kBytes.size());
    media::ByteReader reader(memory, 8);
    const std::uint8_t* bytes = nullptr;
    ASSERT_EQ(reader.Peek(bytes), 8u);
    EXPECT_EQ(std::memcmp(bytes, "01234567", 8), 0);
    reader.Consume(5);
    ASSERT_EQ(reader.Peek(bytes), 3u);
    EXPECT_EQ(bytes[0], '5');
    reader.Consume(3);
    ASSERT_EQ(reader.Peek(bytes), 8u);
    EXPECT_EQ(bytes[0], '8');
    reader.Seek(20);
    EXPECT_EQ(reader.Peek(bytes), 0u);
}

TEST(ByteReader, AReadErrorStopsItForGood) {
    FailingSource source(kBytes, 10);
    media::ByteReader reader(source, 4);
    char out[32] = {};
    EXPECT_EQ(reader.Read(out, 16), 8u);  // the reads before the one that reached byte 10
    EXPECT_TRUE(reader.Failed());
    EXPECT_FALSE(reader.AtEnd());
    reader.Seek(0);  // bytes that could be read before stay out of reach
    EXPECT_EQ(reader.Read(out, 4), 0u);
    EXPECT_TRUE(reader.Failed());
}

// A picture of each format (WebP from the build's fixtures) larger than what its decoder
// reads at once, so that a read may fail after rows have decoded.
struct Format {
    const char* name;
    std::string bytes;
    std::size_t firstRead;  // what its decoder reads at once
};
std::vector<Format> EveryFormat() {
    const int width = 480, height = 360;
    testsupport::GifPicture gif;
    gif.width = width;
    gif.height = height;
    for (std::uint32_t i = 0; i < 256; ++i) gif.palette.push_back((i * 0x9E3779B1u) >> 8);
    testsupport::GifImage image;
    image.width = width;
    image.height = height;
    std::vector<std::uint32_t> pixels;
    std::uint32_t seed = 1;
    for (int i = 0; i < width * height; ++i) {
        const auto index = static_cast<std::uint8_t>((seed = seed * 1664525u + 1013904223u) >> 24);
        image.indices.push_back(index);
        pixels.push_back(gif.palette[index]);
    }
    gif.images = {image};
    return {{"JPEG", testsupport::EncodeJpeg(width, height, pixels), 64 << 10},
            {"GIF", testsupport::EncodeGif(gif), 64 << 10},
            {"BMP", testsupport::EncodeBmp(width, height, pixels), 64 << 10},
            {"PNG", testsupport::EncodePng(width, height, pixels), 64 << 10},
            {"WebP", mediatest::ReadFile(WEBP_NOISE_FIXTURE), 1 << 20}};
}

// A read that fails anywhere is no damage to the file, nor a file cut short: the header
// read and the decode both say it cannot be read, whichever decoder read it and whatever
// rows it had before.
TEST(ByteSource, ReadErrorsSurfaceAsCannotRead) {
    const media::PictureDecoders decoders;
    for (const Format& format : EveryFormat()) {
        const std::string& bytes = format.bytes;
        ASSERT_GT(bytes.size(), format.firstRead) << format.name;
        for (std::size_t failFrom : {std::size_t{0}, std::size_t{3}, std::size_t{12}, std::size_t{30}, bytes.size() / 2,
                                     bytes.size() - 2}) {
            SCOPED_TRACE(std::string(format.name) + " failing from " + std::to_string(failFrom));
            FailingSource header(bytes, failFrom);
            int w = 0, h = 0;
            const Failure read = decoders.ReadSize(header, w, h);
            EXPECT_TRUE(read == Failure::CannotRead || (read == Failure::None && failFrom >= 30))
                << media::FailureText(read);
            FailingSource source(bytes, failFrom);
            EXPECT_EQ(mediatest::Decode(source, 32, 24).failure, Failure::CannotRead);
            EXPECT_GT(source.Failures(), 0);
        }
        FailingSource whole(bytes, bytes.size());
        EXPECT_EQ(mediatest::Decode(whole, 32, 24).failure, Failure::None) << format.name;
    }
}

// A song whose start cannot be read is refused, and so is one whose end cannot be:
// libmpg123 looks there for a tag when it opens a song. A read that fails while the song
// plays ends it there.
TEST(ByteSource, ReadErrorsRefuseOrEndASong) {
    const std::string song = mediatest::ReadFile(mediatest::SongPath("song1.mp3"));
    ASSERT_GT(song.size(), 4000u);
    for (std::size_t failFrom : {std::size_t{0}, std::size_t{100}, song.size() / 2, song.size() - 10}) {
        std::string error;
        EXPECT_FALSE(media::Mp3Decoder::Open(std::make_unique<FailingSource>(song, failFrom), error)) << failFrom;
        EXPECT_EQ(error, "the file cannot be read") << failFrom;
    }

    std::string eight;  // eight seconds, read 64 KB at a time
    for (int i = 0; i < 8; ++i) eight += song;
    auto source = std::make_unique<FailingSource>(eight, eight.size());
    FailingSource& failing = *source;
    std::string error;
    auto decoder = media::Mp3Decoder::Open(std::move(source), error);
    ASSERT_TRUE(decoder) << error;
    failing.FailFrom(eight.size() / 2);
    std::vector<std::uint8_t> buffer(4608);
    std::size_t total = 0, done = 0;
    while (decoder->Read(buffer.data(), buffer.size(), done) != media::Mp3Decoder::Result::End) total += done;
    total += done;
    EXPECT_GT(failing.Failures(), 0);
    const double seconds = static_cast<double>(total) / (44100 * 4);
    EXPECT_GT(seconds, 2.0);
    EXPECT_LT(seconds, 6.0);
}

}  // namespace
