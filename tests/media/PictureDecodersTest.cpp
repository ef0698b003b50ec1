// Pictures of every format through the dispatch the programs use, with the decoders they
// register: the type told by the content, the size by the header and checked against the
// limits, every format decoded to exactly the asked size (WebP from the build's fixtures,
// the others written here), and every file that is no loadable picture failing with its
// reason.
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
using mediatest::ReadSize;
using testsupport::ExtensionOf;
using testsupport::PictureType;

// A picture of the type, top-down 0x??RRGGBB pixels, opaque; a GIF gets a palette of the
// colours used (at most 256).
std::string Encode(PictureType type, int width, int height, const std::vector<std::uint32_t>& pixels,
                   const testsupport::JpegOptions& jpeg = {}) {
    switch (type) {
        case PictureType::Jpeg: return testsupport::EncodeJpeg(width, height, pixels, jpeg);
        case PictureType::Bmp: return testsupport::EncodeBmp(width, height, pixels);
        case PictureType::Png: {
            std::vector<std::uint32_t> opaque(pixels);
            for (std::uint32_t& p : opaque) p |= 0xFF000000u;
            return testsupport::EncodePng(width, height, opaque);
        }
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

// The types the tests write; WebP comes from the build's fixtures.
const PictureType kAllTypes[] = {PictureType::Jpeg, PictureType::Gif, PictureType::Bmp, PictureType::Png};

// JPEG is lossy: a channel may be off by a few steps. GIF, BMP and PNG must be exact.
int Tolerance(PictureType t) { return t == PictureType::Jpeg ? 6 : 0; }

// A lossless WebP of 64 x 48 pixels of 0x3C8AD2 (tests/media/WebPFixtures.cmake).
std::string FlatWebP() { return mediatest::ReadFile(std::string(WEBP_FIXTURE_DIR) + "/flat.webp"); }
constexpr std::uint32_t kFlatWebPColour = 0x3C8AD2;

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
        {std::string("RIFF\0\0\0\0WEBP", 12), PictureFormat::WebP},
        {std::string("RIFF\0\0\0\0WAVE", 12), PictureFormat::Unknown},
        {std::string("RIFF\0\0\0\0WEB", 11), PictureFormat::Unknown},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(media::SniffFormat(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size()), c.format)
            << c.bytes;
    }
}

// Read from a file of each type; the header reader gives PNG, GIF and BMP sizes itself,
// libjpeg and libwebp the JPEG's and the WebP's.
TEST_F(PictureDecodersTest, ReadsTheSizeFromEachTypesHeader) {
    const media::PictureDecoders decoders;
    struct Case {
        std::string name, bytes;
        PictureFormat format;
        int width, height;
    };
    std::vector<Case> cases;
    for (PictureType t : kAllTypes) cases.push_back({ExtensionOf(t), Solid(t, 37, 23, 0x336699), FormatOf(t), 37, 23});
    cases.push_back({"webp", FlatWebP(), PictureFormat::WebP, 64, 48});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto source = media::FileSource::Open(dir_.Write("size." + c.name, c.bytes));
        ASSERT_TRUE(source);
        media::PictureHeader header;
        ASSERT_EQ(decoders.ReadHeader(*source, header), Failure::None);
        EXPECT_EQ(header.format, c.format);
        EXPECT_EQ(header.width, c.width);
        EXPECT_EQ(header.height, c.height);
        EXPECT_EQ(header.frameWidth, c.width);
        EXPECT_EQ(header.frameHeight, c.height);
    }
    // A BMP stored top-down says so with a negative height.
    int w = 0, h = 0;
    EXPECT_EQ(ReadSize(testsupport::EncodeBmp(5, 3, std::vector<std::uint32_t>(15), true), w, h), Failure::None);
    EXPECT_EQ(h, 3);
}

TEST_F(PictureDecodersTest, TellsTheTypeByContentNotByName) {
    struct Case {
        std::string name, bytes;
        std::uint32_t colour;
        int tolerance;
    };
    std::vector<Case> cases;
    for (PictureType t : kAllTypes)
        cases.push_back({std::string(ExtensionOf(t)) + (t == PictureType::Jpeg ? ".gif" : ".jpg"), Solid(t, 30, 20, 0x20A040),
                         0x20A040, Tolerance(t)});
    cases.push_back({"webp.png", FlatWebP(), kFlatWebPColour, 0});
    for (const Case& c : cases) {
        const auto d = DecodeFile(dir_.Write("renamed-" + c.name, c.bytes), 15, 10);
        ASSERT_EQ(d.failure, Failure::None) << c.name;
        EXPECT_TRUE(Near(d.pixels[0], c.colour, c.tolerance)) << c.name;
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
        {"PNG", PictureType::Png, {}},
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
    // WebP, through libwebp's own scaler.
    for (const auto& size : {std::pair<int, int>{64, 48}, {21, 13}, {1, 1}}) {
        const auto webp = DecodeBytes(FlatWebP(), size.first, size.second);
        ASSERT_EQ(webp.failure, Failure::None) << size.first << "x" << size.second;
        for (std::uint32_t p : webp.pixels) ASSERT_TRUE(Near(p, kFlatWebPColour, 0)) << size.first << "x" << size.second;
    }
}

// Quadrants in four colours show that rows run top-down and red and blue are not swapped.
TEST_F(PictureDecodersTest, KeepsOrientationAndChannels) {
    const std::uint32_t red = 0xFF0000, green = 0x00FF00, blue = 0x0000FF, white = 0xFFFFFF;
    const int sizes[][4] = {{200, 120, 200, 120}, {200, 120, 50, 30}, {1000, 600, 333, 200}};
    for (PictureType t : kAllTypes)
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
        {"PNG of 8193 x 8192 RGBA", claimed(PictureType::Png, 8193, 8192), Failure::TooLarge, true},
        {"BMP of width 0", claimed(PictureType::Bmp, 0, 16), Failure::Damaged, true},
        {"PNG of height 0", claimed(PictureType::Png, 16, 0), Failure::Damaged, true},
        {"a WebP container alone", std::string("RIFF\x04\0\0\0WEBP", 12), Failure::Damaged, true},
        {"spoilt WebP", mediatest::Spoilt(FlatWebP(), 20), Failure::Damaged, true},
        {"spoilt PNG", mediatest::Spoilt(Solid(PictureType::Png, 64, 64, 0x102030), 40), Failure::Damaged, false},
    };
    const media::PictureDecoders decoders;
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

// GIF and BMP are decoded at their whole size: at most 256 MB of pixels, which the
// dispatch checks. A baseline JPEG decodes at a fraction of its size, so it has no such
// limit; it, PNG and WebP keep limits of their own (their decoders' tests).
TEST_F(PictureDecodersTest, AllowsGifsAndBmpsOfUpTo256MBOfPixelsAndBaselineJpegsOfAnySize) {
    for (PictureType t : {PictureType::Gif, PictureType::Bmp, PictureType::Jpeg}) {
        std::string bytes = Solid(t, 16, 16, 0x808080);
        int w = 0, h = 0;
        ASSERT_TRUE(testsupport::ClaimSize(bytes, t, 8192, 8192)) << ExtensionOf(t);
        EXPECT_EQ(ReadSize(bytes, w, h), Failure::None) << ExtensionOf(t);
        EXPECT_EQ(w, 8192) << ExtensionOf(t);
        ASSERT_TRUE(testsupport::ClaimSize(bytes, t, 8192, 8193)) << ExtensionOf(t);
        EXPECT_EQ(ReadSize(bytes, w, h), t == PictureType::Jpeg ? Failure::None : Failure::TooLarge) << ExtensionOf(t);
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
    std::vector<std::pair<std::string, std::string>> pictures;
    for (PictureType t : kAllTypes) pictures.push_back({ExtensionOf(t), Solid(t, 300, 200, 0x336699)});
    pictures.push_back({"webp", FlatWebP()});
    for (const auto& picture : pictures)
        for (bool cancelled : {false, true}) {
            std::atomic<bool> flag{cancelled};
            EXPECT_EQ(DecodeBytes(picture.second, 32, 24, &flag).failure, cancelled ? Failure::Cancelled : Failure::None)
                << picture.first << (cancelled ? " cancelled" : "");
        }
}

}  // namespace
