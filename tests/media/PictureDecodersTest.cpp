// Pictures of every format through the dispatch the programs use: the type told by the
// content, the size by the header and checked against the memory limit, JPEG, GIF and
// BMP decoded to exactly the asked size, and every file that is no loadable picture
// failing with its reason.
#include "media/PictureDecoders.h"

#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <string>
#include <vector>

#include "MediaTesting.h"
#include "tests/support/GifWriter.h"
#include "tests/support/JpegWriter.h"
#include "tests/support/PictureBytes.h"
#include "tests/support/ScaleCases.h"

namespace {

using media::Failure;
using media::PictureFormat;
using mediatest::DecodeBytes;
using mediatest::DecodeFile;
using mediatest::Near;
using testsupport::ExtensionOf;
using testsupport::PictureType;

// A picture of the type, top-down 0x??RRGGBB pixels; a GIF gets a palette of the colours
// used (at most 256).
std::string Encode(PictureType type, int width, int height, const std::vector<std::uint32_t>& pixels,
                   const testsupport::JpegOptions& jpeg = {}) {
    switch (type) {
        case PictureType::Jpeg: return testsupport::EncodeJpeg(width, height, pixels, jpeg);
        case PictureType::Bmp: return testsupport::EncodeBmp(width, height, pixels);
        case PictureType::Png: return testsupport::EncodePng(width, height, pixels);
        case PictureType::Gif: break;
    }
    testsupport::GifPicture gif;
    gif.width = width;
    gif.height = height;
    testsupport::GifImage image;
    image.width = width;
    image.height = height;
    for (std::uint32_t p : pixels) {
        std::size_t i = 0;
        while (i < gif.palette.size() && gif.palette[i] != (p & 0xFFFFFF)) ++i;
        if (i == gif.palette.size()) gif.palette.push_back(p & 0xFFFFFF);
        image.indices.push_back(static_cast<std::uint8_t>(i));
    }
    gif.images = {image};
    return testsupport::EncodeGif(gif);
}

std::string Solid(PictureType type, int width, int height, std::uint32_t rgb, const testsupport::JpegOptions& jpeg = {}) {
    return Encode(type, width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, rgb), jpeg);
}

PictureFormat FormatOf(PictureType t) {
    switch (t) {
        case PictureType::Jpeg: return PictureFormat::Jpeg;
        case PictureType::Gif: return PictureFormat::Gif;
        case PictureType::Bmp: return PictureFormat::Bmp;
        case PictureType::Png: return PictureFormat::Png;
    }
    return PictureFormat::Unknown;
}

const PictureType kAllTypes[] = {PictureType::Jpeg, PictureType::Gif, PictureType::Bmp, PictureType::Png};
const PictureType kDecodedTypes[] = {PictureType::Jpeg, PictureType::Gif, PictureType::Bmp};

// JPEG is lossy: a channel may be off by a few steps. GIF and BMP must be exact.
int Tolerance(PictureType t) { return t == PictureType::Jpeg ? 6 : 0; }

// The built-in decoders and, for PNG, which the native build has none for (WIC decodes it
// in the programs), one that decodes nothing: the dispatch's own checks come first.
media::PictureDecoders AllFormats() {
    media::PictureDecoders decoders;
    decoders.Register(PictureFormat::Png, {nullptr, [](media::ByteSource&, const media::PictureHeader&,
                                                       const media::PixelTarget&, media::DecodeControl&) {
                                               return Failure::None;
                                           }});
    return decoders;
}

Failure ReadSize(const media::PictureDecoders& decoders, const std::string& bytes, int& width, int& height) {
    media::MemorySource source(bytes.data(), bytes.size());
    return decoders.ReadSize(source, width, height);
}

class PictureDecodersTest : public ::testing::Test {
protected:
    mediatest::TempDir dir_;
};

TEST_F(PictureDecodersTest, TellsTheFormatByItsFirstBytes) {
    struct Case {
        std::string bytes;
        PictureFormat format;
    } cases[] = {
        {"\xFF\xD8\xFF", PictureFormat::Jpeg},         {"\xFF\xD8", PictureFormat::Unknown},
        {"\x89PNG\r\n\x1A\n", PictureFormat::Png},     {"\x89PNG\r\n\x1A", PictureFormat::Unknown},
        {"GIF87a", PictureFormat::Gif},                {"GIF89a", PictureFormat::Gif},
        {"GIF90a", PictureFormat::Unknown},            {"BM", PictureFormat::Bmp},
        {"B", PictureFormat::Unknown},                 {"", PictureFormat::Unknown},
        {"ID3\x04", PictureFormat::Unknown},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(media::SniffFormat(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size()), c.format)
            << c.bytes;
    }
}

// Read from a file of each type; the header reader gives PNG, GIF and BMP sizes itself,
// libjpeg the JPEG's.
TEST_F(PictureDecodersTest, ReadsTheSizeFromEachTypesHeader) {
    const media::PictureDecoders decoders = AllFormats();
    for (PictureType t : kAllTypes) {
        const std::string path = dir_.Write(std::string("size.") + ExtensionOf(t), Solid(t, 37, 23, 0x336699));
        auto source = media::FileSource::Open(path);
        ASSERT_TRUE(source) << ExtensionOf(t);
        media::PictureHeader header;
        ASSERT_EQ(decoders.ReadHeader(*source, header), Failure::None) << ExtensionOf(t);
        EXPECT_EQ(header.format, FormatOf(t));
        EXPECT_EQ(header.width, 37) << ExtensionOf(t);
        EXPECT_EQ(header.height, 23) << ExtensionOf(t);
        EXPECT_EQ(header.frameWidth, 37) << ExtensionOf(t);
        EXPECT_EQ(header.frameHeight, 23) << ExtensionOf(t);
    }
    // A BMP stored top-down says so with a negative height.
    int w = 0, h = 0;
    EXPECT_EQ(ReadSize(decoders, testsupport::EncodeBmp(5, 3, std::vector<std::uint32_t>(15), true), w, h), Failure::None);
    EXPECT_EQ(h, 3);
}

TEST_F(PictureDecodersTest, TellsTheTypeByContentNotByName) {
    for (PictureType t : kDecodedTypes) {
        const std::string path = dir_.Write(std::string("renamed-") + ExtensionOf(t) + (t == PictureType::Jpeg ? ".gif" : ".jpg"),
                                            Solid(t, 30, 20, 0x20A040));
        const auto d = DecodeFile(path, 15, 10);
        ASSERT_EQ(d.failure, Failure::None) << ExtensionOf(t);
        EXPECT_TRUE(Near(d.pixels[0], 0x20A040, Tolerance(t))) << ExtensionOf(t);
    }
}

TEST_F(PictureDecodersTest, DecodesASolidPictureToExactlyTheAskedSize) {
    struct Variant {
        const char* name;
        PictureType type;
        testsupport::JpegOptions jpeg;
    } variants[] = {
        {"GIF", PictureType::Gif, {}},
        {"BMP", PictureType::Bmp, {}},
        {"baseline JPEG, 4:2:0", PictureType::Jpeg, {}},
        {"JPEG 4:4:4", PictureType::Jpeg, {90, false, 0, true}},
        {"progressive JPEG", PictureType::Jpeg, {90, true}},
        {"JPEG with restart markers", PictureType::Jpeg, {90, false, 0, false, 1}},
        {"arithmetic-coded JPEG", PictureType::Jpeg, {90, false, 0, false, 0, true}},
    };
    const std::uint32_t colour = 0xC83214;
    for (const Variant& v : variants)
        for (const testsupport::ScaleCase& s : testsupport::kScaleCases) {
            const std::string what = std::string(v.name) + " " + std::to_string(s.width) + "x" +
                                     std::to_string(s.height) + " -> " + std::to_string(s.targetWidth) + "x" +
                                     std::to_string(s.targetHeight);
            const auto d = DecodeFile(dir_.Write("solid", Solid(v.type, s.width, s.height, colour, v.jpeg)),
                                      s.targetWidth, s.targetHeight);
            ASSERT_EQ(d.failure, Failure::None) << what;
            ASSERT_EQ(d.pixels.size(), static_cast<std::size_t>(s.targetWidth) * s.targetHeight) << what;
            for (std::uint32_t p : d.pixels) ASSERT_TRUE(Near(p, colour, Tolerance(v.type))) << what;
        }
    // Greyscale: one component, every channel alike.
    const auto grey = DecodeBytes(Solid(PictureType::Jpeg, 40, 30, 0x808080, {90, false, 0, false, 0, false, true}), 20, 15);
    ASSERT_EQ(grey.failure, Failure::None);
    for (std::uint32_t p : grey.pixels) ASSERT_TRUE(Near(p, 0x808080, 2));
}

// Quadrants in four colours show that rows run top-down and red and blue are not swapped.
TEST_F(PictureDecodersTest, KeepsOrientationAndChannels) {
    const std::uint32_t red = 0xFF0000, green = 0x00FF00, blue = 0x0000FF, white = 0xFFFFFF;
    const int sizes[][4] = {{200, 120, 200, 120}, {200, 120, 50, 30}, {1000, 600, 333, 200}};
    for (PictureType t : kDecodedTypes)
        for (const auto& s : sizes) {
            const std::string path = dir_.Write(std::string("quadrants.") + ExtensionOf(t),
                                                Encode(t, s[0], s[1], testsupport::Quadrants(s[0], s[1], red, green, blue, white)));
            const auto d = DecodeFile(path, s[2], s[3]);
            const std::string what = std::string(ExtensionOf(t)) + " to " + std::to_string(s[2]) + "x" + std::to_string(s[3]);
            ASSERT_EQ(d.failure, Failure::None) << what;
            const int qx = s[2] / 4, qy = s[3] / 4;
            auto at = [&](int x, int y) { return d.pixels[static_cast<std::size_t>(y) * s[2] + x]; };
            EXPECT_TRUE(Near(at(qx, qy), red, Tolerance(t))) << what;
            EXPECT_TRUE(Near(at(3 * qx, qy), green, Tolerance(t))) << what;
            EXPECT_TRUE(Near(at(qx, 3 * qy), blue, Tolerance(t))) << what;
            EXPECT_TRUE(Near(at(3 * qx, 3 * qy), white, Tolerance(t))) << what;
        }
}

// Every one of these is refused by the header read and the decode alike, with its reason.
TEST_F(PictureDecodersTest, FilesThatAreNoLoadablePictureSayWhy) {
    auto claimed = [](PictureType t, int w, int h) {
        std::string bytes = Solid(t, 16, 16, 0x808080);
        EXPECT_TRUE(testsupport::ClaimSize(bytes, t, w, h)) << ExtensionOf(t);
        return bytes;
    };
    struct Case {
        std::string name, bytes;
        Failure failure;
        bool headerFails;  // a damaged body may pass the header read
    } cases[] = {
        {"empty", "", Failure::NotAPicture, true},
        {"text", "not a picture at all\r\n", Failure::NotAPicture, true},
        {"two bytes of BMP", "BM", Failure::Damaged, true},
        {"a PNG signature alone", "\x89PNG\r\n\x1a\n", Failure::Damaged, true},
        {"a JPEG signature alone", "\xFF\xD8\xFF", Failure::Damaged, true},
        {"spoilt JPEG", mediatest::Spoilt(Solid(PictureType::Jpeg, 64, 64, 0x102030), 20), Failure::Damaged, true},
        {"spoilt GIF", mediatest::Spoilt(Solid(PictureType::Gif, 64, 64, 0x102030), 13), Failure::Damaged, true},
        {"GIF of 60000 x 60000", claimed(PictureType::Gif, 60000, 60000), Failure::TooLarge, true},
        {"BMP of 60000 x 60000", claimed(PictureType::Bmp, 60000, 60000), Failure::TooLarge, true},
        {"PNG of 60000 x 60000", claimed(PictureType::Png, 60000, 60000), Failure::TooLarge, true},
        {"PNG just over 256 MB", claimed(PictureType::Png, 8193, 8192), Failure::TooLarge, true},
        {"BMP of width 0", claimed(PictureType::Bmp, 0, 16), Failure::Damaged, true},
        {"PNG of height 0", claimed(PictureType::Png, 16, 0), Failure::Damaged, true},
    };
    const media::PictureDecoders decoders = AllFormats();
    for (const Case& c : cases) {
        media::MemorySource source(c.bytes.data(), c.bytes.size());
        std::vector<std::uint32_t> pixels(32 * 32);
        media::DecodeControl control;
        EXPECT_EQ(decoders.Decode(source, media::PixelTarget{pixels.data(), 32, 32}, control), c.failure) << c.name;
        int w = -1, h = -1;
        const Failure header = decoders.ReadSize(source, w, h);
        if (c.headerFails) {
            EXPECT_EQ(header, c.failure) << c.name;
        }
    }
    EXPECT_EQ(DecodeFile(dir_.File("missing.jpg"), 32, 32).failure, Failure::CannotRead);
}

// GIF, BMP and PNG are decoded at their whole size: at most 256 MB of pixels. A baseline
// JPEG decodes at a fraction of its size, so it has no such limit (its decoder keeps its
// own, tests/media/JpegDecoderTest.cpp).
TEST_F(PictureDecodersTest, AllowsUpTo256MBOfPixelsAndBaselineJpegsOfAnySize) {
    const media::PictureDecoders decoders = AllFormats();
    for (PictureType t : kAllTypes) {
        std::string bytes = Solid(t, 16, 16, 0x808080);
        int w = 0, h = 0;
        ASSERT_TRUE(testsupport::ClaimSize(bytes, t, 8192, 8192)) << ExtensionOf(t);
        EXPECT_EQ(ReadSize(decoders, bytes, w, h), Failure::None) << ExtensionOf(t);
        EXPECT_EQ(w, 8192) << ExtensionOf(t);
        ASSERT_TRUE(testsupport::ClaimSize(bytes, t, 8192, 8193)) << ExtensionOf(t);
        EXPECT_EQ(ReadSize(decoders, bytes, w, h), t == PictureType::Jpeg ? Failure::None : Failure::TooLarge)
            << ExtensionOf(t);
    }
}

TEST_F(PictureDecodersTest, RefusesTargetSizesThatAreEmptyOrTooLarge) {
    const std::string bytes = Solid(PictureType::Jpeg, 10, 10, 0xFFFFFF);
    const int targets[][2] = {{0, 10}, {10, 0}, {-5, 10}, {60000, 60000}};
    for (const auto& t : targets) {
        media::MemorySource source(bytes.data(), bytes.size());
        std::uint32_t pixel = 0;
        media::DecodeControl control;
        EXPECT_NE(media::PictureDecoders().Decode(source, media::PixelTarget{&pixel, t[0], t[1]}, control),
                  Failure::None)
            << t[0] << "x" << t[1];
    }
}

// A format without a decoder is no picture; a registered decoder gets the header read and
// its running out of memory is a picture too large.
TEST_F(PictureDecodersTest, DispatchesByFormatToTheRegisteredDecoder) {
    const std::string bmp = Solid(PictureType::Bmp, 6, 4, 0x123456);
    media::MemorySource source(bmp.data(), bmp.size());
    std::vector<std::uint32_t> pixels(3 * 2);
    media::DecodeControl control;
    media::PictureDecoders decoders;
    decoders.Register(PictureFormat::Bmp, {});
    EXPECT_EQ(decoders.Decode(source, media::PixelTarget{pixels.data(), 3, 2}, control), Failure::NotAPicture);

    static int decodes = 0;
    static media::PictureHeader seen;
    decoders.Register(PictureFormat::Bmp,
                      {nullptr, [](media::ByteSource&, const media::PictureHeader& header, const media::PixelTarget&,
                                   media::DecodeControl&) {
                           ++decodes;
                           seen = header;
                           return Failure::None;
                       }});
    EXPECT_EQ(decoders.Decode(source, media::PixelTarget{pixels.data(), 3, 2}, control), Failure::None);
    EXPECT_EQ(decodes, 1);
    EXPECT_EQ(seen.format, PictureFormat::Bmp);
    EXPECT_EQ(seen.width, 6);
    EXPECT_EQ(seen.height, 4);

    decoders.Register(PictureFormat::Bmp,
                      {nullptr, [](media::ByteSource&, const media::PictureHeader&, const media::PixelTarget&,
                                   media::DecodeControl&) -> Failure { throw std::bad_alloc(); }});
    EXPECT_EQ(decoders.Decode(source, media::PixelTarget{pixels.data(), 3, 2}, control), Failure::TooLarge);
}

// A cancel is seen by every decoder at its first progress point.
TEST_F(PictureDecodersTest, ACancelledDecodeSaysSo) {
    for (PictureType t : kDecodedTypes) {
        const std::string bytes = Solid(t, 300, 200, 0x336699);
        for (bool cancelled : {false, true}) {
            std::atomic<bool> flag{cancelled};
            EXPECT_EQ(DecodeBytes(bytes, 150, 100, &flag).failure, cancelled ? Failure::Cancelled : Failure::None)
                << ExtensionOf(t) << (cancelled ? " cancelled" : "");
        }
    }
}

TEST(FailureText, NamesEveryReason) {
    EXPECT_STREQ(media::FailureText(Failure::None), "decoded");
    EXPECT_STREQ(media::FailureText(Failure::NotAPicture), "not a picture");
    EXPECT_STREQ(media::FailureText(Failure::Damaged), "damaged");
    EXPECT_STREQ(media::FailureText(Failure::TooLarge), "too large");
    EXPECT_STREQ(media::FailureText(Failure::TooMuchWork), "too much work");
    EXPECT_STREQ(media::FailureText(Failure::Cancelled), "cancelled");
    EXPECT_STREQ(media::FailureText(Failure::CannotRead), "cannot read");
}

}  // namespace
