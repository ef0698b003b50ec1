// Pictures' colours: the profile of every format found (JPEG's APP2 markers, whole or in
// parts in any order; PNG's iCCP, sRGB, gAMA with cHRM; WebP's ICCP; HEIF's colour box, an
// ICC profile or nclx codes) and applied after the
// decode as lcms2 converts it; pictures without one left byte for byte as decoded; a
// damaged or unusable profile left unapplied, with its reason. The converter's own
// cases: HEIF's coded primaries and transfer, a display with a profile of its own, the
// transforms it keeps, a cancel.
#include "media/ColourConverter.h"

#include <gtest/gtest.h>

#include <lcms2.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "MediaTesting.h"
#include "media/PictureDecoders.h"
#include "tests/support/ColourFixtures.h"
#include "tests/support/JpegWriter.h"
#include "tests/support/PictureBytes.h"

namespace {

using media::ColourOutcome;
using media::Failure;
using media::PictureColours;
using mediatest::Picture;
using testsupport::MakeProfile;
using testsupport::TestProfile;
using Kind = PictureColours::Kind;

// Small enough to convert whole, yet above 1 both ways, which Colourful needs for its division by
// width - 1 and height - 1.
constexpr int kWidth = 48, kHeight = 32;

// Saturated and pale colours, dark and light: every profile moves some of them.
std::vector<std::uint32_t> Colourful(int width, int height) {
    // Red climbs from 0 to 255 left to right and green from top to bottom, reaching 255 exactly at
    // the last column and row. Blue rises by 4 for each step right or down and wraps: at x + y =
    // 63 it is 252, at 64 it is 0 again. A width or height of 1 would divide by zero.
    std::vector<std::uint32_t> p(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p[static_cast<std::size_t>(y) * width + x] =
                0xFF000000u | (std::uint32_t(x * 255 / (width - 1)) << 16) | (std::uint32_t(y * 255 / (height - 1)) << 8) |
                std::uint32_t((x + y) * 4 % 256);
    return p;
}

// High quality and full chroma keep the saturated colours through the JPEG coding, so a profile
// still has something to move. The comparisons take the decoded JPEG as their reference and not
// Colourful, so coding loss does not count against the converter.
std::string Jpeg(bool grey = false) {
    testsupport::JpegOptions options;
    options.quality = 95;
    options.fullChroma = true;
    options.grey = grey;
    return testsupport::EncodeJpeg(kWidth, kHeight, Colourful(kWidth, kHeight), options);
}
std::string CmykJpeg() {
    return testsupport::EncodeCmykJpeg(kWidth, kHeight, Colourful(kWidth, kHeight), false, true);
}
std::string Png() { return testsupport::EncodePng(kWidth, kHeight, Colourful(kWidth, kHeight)); }
std::string WebP() { return mediatest::ReadFile(std::string(WEBP_FIXTURE_DIR) + "/lossless.webp"); }
std::string Heif(const std::string& kind, const std::string& name) {
    return mediatest::ReadFile(std::string(HEIF_FIXTURE_DIR) + "/" + kind + "/" + name + "." + kind);
}
// The stored size of the WebP fixture. Decoding at another size would bring the scaler in, and the
// tests below mean to compare the conversion by itself.
constexpr int kWebPWidth = 67, kWebPHeight = 45;

// PNG stores its integers with the highest byte first: 45455 is 0xB18F and becomes 00 00 B1 8F.
// The casts keep the low eight bits of each shifted value.
std::string Be32(std::uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}
// PNG's cHRM of white, red, green, blue (x, y each).
std::string Chrm(const double (&xy)[8]) {
    std::string data;
    // cHRM holds each coordinate times 100000 as an integer. Adding 0.5 rounds, since a product
    // such as 0.3127 * 100000 may land just below 31270 and the cast would then cut it to 31269.
    for (double v : xy) data += Be32(static_cast<std::uint32_t>(v * 100000 + 0.5));
    return testsupport::PngChunk("cHRM", data);
}
// The value is the encoding exponent times 100000, so 45455 means about 1/2.2 and 100000 means
// linear samples.
std::string Gama(std::uint32_t value) { return testsupport::PngChunk("gAMA", Be32(value)); }
constexpr double kAdobeChromaticities[8] = {0.3127, 0.3290, 0.64, 0.33, 0.21, 0.71, 0.15, 0.06};
// Differs from the set above in green alone, so green decides whether a PNG with gAMA 45455 is
// converted or taken as sRGB.
constexpr double kSrgbChromaticities[8] = {0.3127, 0.3290, 0.64, 0.33, 0.30, 0.60, 0.15, 0.06};

// What the gAMA and cHRM above stand for, made by lcms2 from the same numbers.
std::string AdobeChromaticitiesProfile() {
    const cmsCIExyY white = {0.3127, 0.3290, 1};
    const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1}, {0.21, 0.71, 1}, {0.15, 0.06, 1}};
    // gAMA gives the exponent that encoded the samples, while the curve in a profile decodes them,
    // hence the inverse: 100000 / 45455 is about 2.2.
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 100000.0 / 45455);
    // One curve serves all three channels. The profile keeps copies of its own, so the curve is
    // freed once, and before the profile is saved.
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(curve);
    // The first save, without a buffer, just reports the size needed; the second fills a string of
    // that size.
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    std::string bytes(size, '\0');
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return bytes;
}

// The pixels as lcms2 converts them from profile to `to` (sRGB when empty), whole.
Picture ConvertedByLcms(const Picture& raw, const std::string& profile, const std::string& to = {}) {
    // An independent reference: a plain lcms2 transform over all the pixels at once, with none of
    // the code under test. The profile has to be one lcms2 can open, as the handle is used without
    // a check.
    cmsHPROFILE source = cmsOpenProfileFromMem(profile.data(), static_cast<cmsUInt32Number>(profile.size()));
    cmsHPROFILE target = to.empty() ? cmsCreate_sRGBProfile()
                                    : cmsOpenProfileFromMem(to.data(), static_cast<cmsUInt32Number>(to.size()));
    const bool grey = cmsGetColorSpace(source) == cmsSigGrayData;
    // Decoded pixels are four bytes each even for a grey picture, but a grey profile takes one
    // channel. This layout reads the first byte as grey and skips the other three, which works
    // because red, green and blue are equal there. The output is BGRA either way.
    const cmsUInt32Number in = grey ? (COLORSPACE_SH(PT_GRAY) | CHANNELS_SH(1) | BYTES_SH(1) | EXTRA_SH(3)) : TYPE_BGRA_8;
    cmsHTRANSFORM t = cmsCreateTransform(source, in, target, TYPE_BGRA_8, INTENT_PERCEPTUAL, 0);
    // Starting from a copy keeps the size and leaves the raw pixels in place should lcms2 make no
    // transform; the expectation below then reports it.
    Picture out = raw;
    if (t) cmsDoTransform(t, raw.pixels.data(), out.pixels.data(), static_cast<cmsUInt32Number>(raw.pixels.size()));
    // The top byte carries no colour, so it is cleared to keep it out of the comparisons.
    for (std::uint32_t& p : out.pixels) p &= 0xFFFFFFu;
    if (t) cmsDeleteTransform(t);
    cmsCloseProfile(source);
    cmsCloseProfile(target);
    EXPECT_TRUE(t) << "lcms2 made no transform of the reference";
    return out;
}

// What one decode leaves behind. The control goes in with the colour management to use and comes
// back with the colours found and the outcome, so tests read both from it. It still points at the
// caller's converter.
struct Managed {
    Failure failure = Failure::None;
    Picture pixels;
    media::DecodeControl control;
};

// Draws the picture at width x height, passing its colours to management; null asks for no colour
// management, which is how Raw gets its reference. The source reads straight from bytes, which
// must stay alive during the call.
Managed Decode(const std::string& bytes, int width, int height, media::ColourManagement* management) {
    static const media::PictureDecoders decoders;
    Managed m;
    m.pixels = Picture{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, 0xABCDEF)};
    // Set before the decode, since the control is how the decoder learns whom to hand the colours
    // to.
    m.control.colourManagement = management;
    media::MemorySource source(bytes.data(), bytes.size());
    m.failure = decoders.Decode(source, media::PixelTarget{m.pixels.pixels.data(), width, height}, m.control);
    return m;
}

// The picture as its decoder draws it, whatever profile it carries. A failure is an expectation
// and not an assertion, because gtest's fatal assertions cannot be used in a function that returns
// a value.
Picture Raw(const std::string& bytes, int width, int height) {
    Managed m = Decode(bytes, width, height, nullptr);
    EXPECT_EQ(m.failure, Failure::None);
    return m.pixels;
}

// How many channels differ by more than `by`.
int Moved(const Picture& a, const Picture& b, int by) {
    // Counts channels and not pixels, so one pixel may add up to three. With by = 4, 0x102030
    // against 0x102530 adds one, as green differs by 5; a difference of exactly 4 adds none. The
    // top byte is ignored, and b must have at least as many pixels as a.
    int moved = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i)
        for (int shift : {0, 8, 16})
            moved += std::abs(int((a.pixels[i] >> shift) & 0xFF) - int((b.pixels[i] >> shift) & 0xFF)) > by;
    return moved;
}

// Each picture is decoded twice, without and with the converter. The raw decode, converted by
// lcms2 from the profile the case names, must match the managed one, so finding the wrong profile
// fails as surely as applying the right one badly.
TEST(Colour, TheProfileOfEveryFormatIsFoundAndApplied) {
    const std::string p3 = MakeProfile(TestProfile::DisplayP3), adobe = MakeProfile(TestProfile::AdobeRgbLike);
    const std::string prophoto = MakeProfile(TestProfile::ProPhotoLike), grey = MakeProfile(TestProfile::Grey);
    const std::string table = MakeProfile(TestProfile::TableRgb);
    struct Case {
        const char* name;
        std::string bytes;
        int width, height;
        std::string profile;  // what the picture's colours are
        Kind found;
    };
    // Where a PNG has both iCCP and gAMA with cHRM, the two describe clearly different colours:
    // Display P3 against linear samples with another green. Matching the P3 reference therefore
    // shows that iCCP won.
    const std::vector<Case> cases = {
        {"JPEG, the profile in one APP2 marker", testsupport::WithJpegProfile(Jpeg(), p3), kWidth, kHeight, p3, Kind::Icc},
        {"JPEG, the profile in parts of 100 bytes, the last first",
         testsupport::WithJpegProfile(Jpeg(), adobe, 100, {5, 4, 3, 2, 1, 0}), kWidth, kHeight, adobe, Kind::Icc},
        {"grey JPEG with a grey profile", testsupport::WithJpegProfile(Jpeg(true), grey), kWidth, kHeight, grey, Kind::Icc},
        {"JPEG, a profile of tables and no matrix", testsupport::WithJpegProfile(Jpeg(), table), kWidth, kHeight, table,
         Kind::Icc},
        {"PNG, iCCP", testsupport::WithPngChunks(Png(), testsupport::PngChunk("iCCP", testsupport::IccpData(prophoto))),
         kWidth, kHeight, prophoto, Kind::Icc},
        {"PNG, gAMA and cHRM", testsupport::WithPngChunks(Png(), Gama(45455) + Chrm(kAdobeChromaticities)), kWidth,
         kHeight, AdobeChromaticitiesProfile(), Kind::Chromaticities},
        {"PNG, iCCP before gAMA and cHRM of other colours",
         testsupport::WithPngChunks(Png(), testsupport::PngChunk("iCCP", testsupport::IccpData(p3)) + Gama(100000) +
                                               Chrm(kAdobeChromaticities)),
         kWidth, kHeight, p3, Kind::Icc},
        {"WebP, ICCP", testsupport::WithWebPProfile(WebP(), kWebPWidth, kWebPHeight, p3), kWebPWidth, kWebPHeight, p3,
         Kind::Icc},
        // heif-enc's HEIC and an avifenc AVIF carry colord's Adobe RGB profile; another AVIF
        // codes Display P3.
        {"HEIC, an ICC profile", Heif("heic", "adobe-rgb"), 67, 45, mediatest::ReadFile(COLORD_ADOBE_RGB), Kind::Icc},
        {"AVIF, an ICC profile", Heif("avif", "adobe-rgb"), 67, 45, mediatest::ReadFile(COLORD_ADOBE_RGB), Kind::Icc},
        {"AVIF, Display P3 by its nclx codes", Heif("avif", "display-p3"), 67, 45, p3, Kind::Coded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty profile would give lcms2 nothing to open for the reference.
        ASSERT_EQ(c.profile.size() > 0, true);
        // The same size as stored: the scaler changes nothing, the conversion alone does.
        const Picture raw = Raw(c.bytes, c.width, c.height);
        // A new converter for each case, so that no transform kept from an earlier one can help.
        media::ColourConverter converter;
        const Managed managed = Decode(c.bytes, c.width, c.height, &converter);
        ASSERT_EQ(managed.failure, Failure::None);
        EXPECT_EQ(managed.control.colours.kind, c.found);
        EXPECT_EQ(managed.control.colourOutcome.kind, ColourOutcome::Kind::Converted);
        const Picture expected = ConvertedByLcms(raw, c.profile);
        // One step of difference per channel is allowed for rounding between the two ways of
        // converting.
        EXPECT_TRUE(mediatest::Same(managed.pixels, expected, 1));
        // Guards against a test that proves nothing: if the profile barely moved the colours, an
        // unconverted picture could pass the comparison above. More than 20 of the 4608 channels
        // of a 48 x 32 picture must move by more than 4.
        EXPECT_GT(Moved(managed.pixels, raw, 4), 20) << "the profile changed next to nothing";
    }
}

// Scaled, the drawn pixels are converted: the scaler's reduction of the raw decode,
// converted, is what comes out.
TEST(Colour, OnlyTheDrawnPixelsAreConvertedOnceScaled) {
    const std::string p3 = MakeProfile(TestProfile::DisplayP3);
    const std::string png = testsupport::WithPngChunks(Png(), testsupport::PngChunk("iCCP", testsupport::IccpData(p3)));
    media::ColourConverter converter;
    // 48 x 32 drawn at 20 x 13, so the scaler does run. The reference converts the 260 scaled
    // pixels; converting before scaling would average other values, because the curves of a
    // profile are not linear.
    const Managed managed = Decode(png, 20, 13, &converter);
    ASSERT_EQ(managed.failure, Failure::None);
    EXPECT_TRUE(mediatest::Same(managed.pixels, ConvertedByLcms(Raw(png, 20, 13), p3), 1));
}

// Unmanaged is the outcome both for pictures that say nothing and for those whose colours already
// are the display's, here the default sRGB.
TEST(Colour, PicturesThatSayNothingOfTheirColoursOrAreSrgbAreDrawnExactlyAsDecoded) {
    struct Case {
        const char* name;
        std::string bytes;
        int width, height;
    };
    // APP2 is shared by several uses, so the MPF segment must not be taken for a profile; its
    // length of 8 counts its own two bytes and six of data, and the explicit 10 keeps the zero
    // bytes in the string. gAMA without cHRM, or cHRM without gAMA, does not describe the colours
    // fully and changes nothing. The pair with sRGB's primaries counts as sRGB.
    const std::vector<Case> cases = {
        {"JPEG", Jpeg(), kWidth, kHeight},
        {"JPEG, other APP2 markers", testsupport::WithJpegSegments(Jpeg(), std::string("\xFF\xE2\x00\x08MPF\0\0\0", 10)),
         kWidth, kHeight},
        {"JPEG carrying lcms2's sRGB profile", testsupport::WithJpegProfile(Jpeg(), MakeProfile(TestProfile::Srgb)),
         kWidth, kHeight},
        {"PNG", Png(), kWidth, kHeight},
        {"PNG, sRGB", testsupport::WithPngChunks(Png(), testsupport::PngChunk("sRGB", std::string(1, '\0'))), kWidth,
         kHeight},
        {"PNG, gAMA alone", testsupport::WithPngChunks(Png(), Gama(100000)), kWidth, kHeight},
        {"PNG, cHRM alone", testsupport::WithPngChunks(Png(), Chrm(kAdobeChromaticities)), kWidth, kHeight},
        {"PNG, gAMA and cHRM of sRGB", testsupport::WithPngChunks(Png(), Gama(45455) + Chrm(kSrgbChromaticities)),
         kWidth, kHeight},
        {"WebP", WebP(), kWebPWidth, kWebPHeight},
        {"BMP", testsupport::EncodeBmp(kWidth, kHeight, Colourful(kWidth, kHeight)), kWidth, kHeight},
        {"HEIC without a colour box", Heif("heic", "lossless"), 67, 45},
        {"AVIF coded as sRGB", Heif("avif", "lossless"), 67, 45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        media::ColourConverter converter;
        const Managed managed = Decode(c.bytes, c.width, c.height, &converter);
        ASSERT_EQ(managed.failure, Failure::None);
        EXPECT_EQ(managed.control.colourOutcome.kind, ColourOutcome::Kind::Unmanaged);
        // No tolerance here: even a transform from sRGB to sRGB may round a channel by one, so
        // exact equality shows that the pixels were left alone.
        EXPECT_TRUE(mediatest::Same(managed.pixels, Raw(c.bytes, c.width, c.height), 0));
    }
}

// A bad profile never fails the picture in these cases: the decode succeeds, the pixels equal the
// raw decode, and the outcome carries the reason.
TEST(Colour, ADamagedOrUnusableProfileLeavesThePictureAsDecodedAndSaysWhy) {
    const std::string p3 = MakeProfile(TestProfile::DisplayP3);
    // Serves both as a part of a set and, sent alone as part 1 of 1, as a profile cut short. In
    // the latter the numbering is right, and what gives it away is the size stated in the ICC
    // header, twice the bytes that arrive.
    const std::string half = p3.substr(0, p3.size() / 2);
    using testsupport::JpegIccSegment;
    auto jpeg = [](const std::string& segments) { return testsupport::WithJpegSegments(Jpeg(), segments); };
    auto png = [](const std::string& chunks) { return testsupport::WithPngChunks(Png(), chunks); };
    auto iccp = [](const std::string& data, bool wrongChecksum = false) {
        return testsupport::PngChunk("iCCP", data, wrongChecksum);
    };
    // The cases that replace the head of this data drop its first 13 bytes, so they depend on the
    // length of what IccpData puts before the compressed stream.
    const std::string deflated = testsupport::IccpData(p3);
    std::string manyParts;  // 70 parts of 64 KB: past 4 MB
    // A JPEG segment's length field reaches 65535 and counts its own 2 bytes; the ICC marker and
    // part numbers take 14 more, leaving 65519 for data. 70 * 65519 is 4586330, above the 4194304
    // of 4 MB, while the set is otherwise complete and in order.
    for (int i = 1; i <= 70; ++i) manyParts += JpegIccSegment(i, 70, std::string(65519, 'p'));
    // Turning a white point from x, y into XYZ divides by y, so y = 0 has no answer. The primaries
    // are sound, which leaves the white point as the cause.
    double whiteOfNoY[8] = {0.3127, 0, 0.64, 0.33, 0.21, 0.71, 0.15, 0.06};
    struct Case {
        const char* name;
        std::string bytes;
        int width, height;
        const char* reason;
    };
    // The limit of 4 MB is on the inflated profile: 5 MB of one letter deflate to a small chunk
    // and must still be refused. The strings with explicit lengths hold zero bytes: "ICC\0\1" is a
    // name, its end and compression method 1, where PNG defines just 0; "\0\0" is an empty name
    // and method 0. The 600 bytes of x are long enough for the 128-byte ICC header, so their
    // content is what is wrong.
    const std::vector<Case> cases = {
        {"JPEG, part 2 of 3 missing", jpeg(JpegIccSegment(1, 3, half) + JpegIccSegment(3, 3, half)), kWidth, kHeight,
         "damaged colour profile"},
        {"JPEG, parts that disagree on their count", jpeg(JpegIccSegment(1, 2, half) + JpegIccSegment(2, 3, half)), kWidth,
         kHeight, "damaged colour profile"},
        {"JPEG, a part numbered 0", jpeg(JpegIccSegment(0, 1, p3)), kWidth, kHeight, "damaged colour profile"},
        {"JPEG, a part twice", jpeg(JpegIccSegment(1, 2, half) + JpegIccSegment(1, 2, half)), kWidth, kHeight,
         "damaged colour profile"},
        {"JPEG, a profile cut short", jpeg(JpegIccSegment(1, 1, half)), kWidth, kHeight, "damaged colour profile"},
        {"JPEG, no profile at all", jpeg(JpegIccSegment(1, 1, std::string(600, 'x'))), kWidth, kHeight,
         "damaged colour profile"},
        {"JPEG, parts past 4 MB", jpeg(manyParts), kWidth, kHeight, "colour profile too large"},
        {"JPEG, a Lab profile", testsupport::WithJpegProfile(Jpeg(), MakeProfile(TestProfile::Lab)), kWidth, kHeight,
         "colour profile not for RGB"},
        {"CMYK JPEG, a CMYK profile", testsupport::WithJpegProfile(CmykJpeg(), MakeProfile(TestProfile::Cmyk)), kWidth,
         kHeight, "colour profile not for RGB"},
        {"colour JPEG, a grey profile", testsupport::WithJpegProfile(Jpeg(), MakeProfile(TestProfile::Grey)), kWidth,
         kHeight, "grey colour profile on a colour picture"},
        {"JPEG, a device link", testsupport::WithJpegProfile(Jpeg(), MakeProfile(TestProfile::DeviceLink)), kWidth,
         kHeight, "colour profile cannot be converted"},
        {"PNG, iCCP with a wrong checksum", png(iccp(deflated, true)), kWidth, kHeight, "damaged colour profile"},
        {"PNG, iCCP cut short", png(iccp(deflated.substr(0, deflated.size() / 2))), kWidth, kHeight,
         "damaged colour profile"},
        {"PNG, iCCP of compression method 1", png(iccp(std::string("ICC\0\1", 5) + deflated.substr(13))), kWidth,
         kHeight, "damaged colour profile"},
        {"PNG, iCCP without a name", png(iccp(std::string("\0\0", 2) + deflated.substr(13))), kWidth, kHeight,
         "damaged colour profile"},
        {"PNG, iCCP that inflates past 4 MB",
         png(iccp(testsupport::IccpData(std::string(5u << 20, 'p')))), kWidth, kHeight, "colour profile too large"},
        {"PNG, cHRM with a white point of y = 0", png(Gama(45455) + Chrm(whiteOfNoY)), kWidth, kHeight,
         "damaged colour profile"},
        {"WebP, said to carry a profile and carrying none",
         testsupport::WithWebPProfile(WebP(), kWebPWidth, kWebPHeight, p3, true), kWebPWidth, kWebPHeight,
         "damaged colour profile"},
        {"WebP, a profile that is none", testsupport::WithWebPProfile(WebP(), kWebPWidth, kWebPHeight, "not a profile"),
         kWebPWidth, kWebPHeight, "damaged colour profile"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        media::ColourConverter converter;
        const Managed managed = Decode(c.bytes, c.width, c.height, &converter);
        ASSERT_EQ(managed.failure, Failure::None);
        EXPECT_EQ(managed.control.colourOutcome.kind, ColourOutcome::Kind::Unconverted);
        // The reason is a C string, so its text is compared and not its address.
        EXPECT_STREQ(managed.control.colourOutcome.reason, c.reason);
        EXPECT_EQ(media::ColourOutcomeText(managed.control.colourOutcome), std::string("colours as stored (") + c.reason + ")");
        EXPECT_TRUE(mediatest::Same(managed.pixels, Raw(c.bytes, c.width, c.height), 0));
    }
}

// The converter alone, on pixels of its own.
struct Pixels {
    // 64 x 64 lets blue take all its steps, from 0 to 252, in every row.
    std::vector<std::uint32_t> pixels = Colourful(64, 64);
    Pixels() {
        // Clears the top byte, as ConvertedByLcms does in its results, so both sides of a
        // comparison agree on it.
        for (std::uint32_t& p : pixels) p &= 0xFFFFFFu;
    }
    // A view of the pixels, not a copy: the converter changes them in place, and the Pixels must
    // outlive the target.
    media::PixelTarget Target() { return {pixels.data(), 64, 64}; }
    // A copy of the pixels as they are now, so it has to be taken after Manage to see the
    // conversion.
    Picture AsPicture() const { return Picture{64, 64, pixels}; }
};

// Converts p in place under a fresh control and gives back the outcome's kind. Tests that need the
// reason or a failure call the converter themselves.
ColourOutcome::Kind Manage(media::ColourConverter& converter, const PictureColours& colours, Pixels& p) {
    media::DecodeControl control;
    EXPECT_EQ(converter.Manage(colours, p.Target(), control), Failure::None);
    return control.colourOutcome.kind;
}

// Goes through SetIcc so that the kind and the bytes are set together; the vector is a copy, so
// the string may be a temporary.
PictureColours Icc(const std::string& profile) {
    PictureColours c;
    c.SetIcc(std::vector<std::uint8_t>(profile.begin(), profile.end()));
    return c;
}
// Stands for an nclx colour box without building a file. The numbers are the box's codes for
// primaries and transfer.
PictureColours Coded(int primaries, int transfer) {
    PictureColours c;
    c.kind = Kind::Coded;
    c.primaries = primaries;
    c.transfer = transfer;
    return c;
}

// Codes 12 and 13 must give the same pixels as the Display P3 profile, within rounding, though one
// comes as two numbers and the other as ICC data.
TEST(ColourConverter, CodedPrimariesAndTransferAreTheColoursTheyName) {
    media::ColourConverter converter;
    Pixels byProfile, byCode;
    EXPECT_EQ(Manage(converter, Icc(MakeProfile(TestProfile::DisplayP3)), byProfile), ColourOutcome::Kind::Converted);
    EXPECT_EQ(Manage(converter, Coded(12, 13), byCode), ColourOutcome::Kind::Converted);  // Display P3
    EXPECT_TRUE(mediatest::Same(byCode.AsPicture(), byProfile.AsPicture(), 1));

    // The original is never handed to the converter, so it shows what untouched pixels look like.
    Pixels srgb, original;
    EXPECT_EQ(Manage(converter, Coded(1, 13), srgb), ColourOutcome::Kind::Unmanaged);
    EXPECT_TRUE(mediatest::Same(srgb.AsPicture(), original.AsPicture(), 0));
    // 16 and 18 are refused for their transfer. In the last two pairs the other code is one
    // accepted above, 13 or 1, so the refusal can be laid to the code 3 beside it.
    for (auto [primaries, transfer, reason] : {std::tuple{9, 16, "high dynamic range colours"},
                                               std::tuple{9, 18, "high dynamic range colours"},
                                               std::tuple{3, 13, "unknown colour coding"},
                                               std::tuple{1, 3, "unknown colour coding"}}) {
        Pixels p;
        media::DecodeControl control;
        // Called directly because the helper returns the kind alone and the reason is needed here.
        converter.Manage(Coded(primaries, transfer), p.Target(), control);
        EXPECT_EQ(control.colourOutcome.kind, ColourOutcome::Kind::Unconverted) << primaries << " " << transfer;
        EXPECT_STREQ(control.colourOutcome.reason, reason);
        EXPECT_TRUE(mediatest::Same(p.AsPicture(), original.AsPicture(), 0));
    }
}

TEST(ColourConverter, ADisplayWithAProfileOfItsOwnGetsItsColours) {
    const std::string p3 = MakeProfile(TestProfile::DisplayP3), adobe = MakeProfile(TestProfile::AdobeRgbLike);
    media::ColourConverter converter;
    EXPECT_TRUE(converter.SetDisplay(std::vector<std::uint8_t>(p3.begin(), p3.end())));
    Pixels srgb, original;
    PictureColours saysSrgb;
    // Against an sRGB display these colours would need no conversion; now that the display
    // differs, a picture that declares sRGB has to be converted to it.
    saysSrgb.kind = Kind::Srgb;
    EXPECT_EQ(Manage(converter, saysSrgb, srgb), ColourOutcome::Kind::Converted);
    EXPECT_TRUE(mediatest::Same(srgb.AsPicture(), ConvertedByLcms(original.AsPicture(), MakeProfile(TestProfile::Srgb), p3), 1));
    Pixels fromAdobe;
    EXPECT_EQ(Manage(converter, Icc(adobe), fromAdobe), ColourOutcome::Kind::Converted);
    EXPECT_TRUE(mediatest::Same(fromAdobe.AsPicture(), ConvertedByLcms(original.AsPicture(), adobe, p3), 1));
    Pixels untagged;
    // Saying nothing is not the same as saying sRGB: without declared colours the pixels stay as
    // decoded even on this display.
    EXPECT_EQ(Manage(converter, PictureColours{}, untagged), ColourOutcome::Kind::Unmanaged);
    EXPECT_TRUE(mediatest::Same(untagged.AsPicture(), original.AsPicture(), 0));

    // A display profile that cannot be used stands for sRGB.
    for (const std::string& unusable : {std::string("not a profile"), MakeProfile(TestProfile::Lab),
                                        MakeProfile(TestProfile::DeviceLink)}) {
        // The converter still had the P3 display from above when the loop began. The reference
        // below targets sRGB, so it would not match if a refused profile left the earlier display
        // in force.
        EXPECT_FALSE(converter.SetDisplay(std::vector<std::uint8_t>(unusable.begin(), unusable.end())));
        Pixels p;
        EXPECT_EQ(Manage(converter, Icc(adobe), p), ColourOutcome::Kind::Converted);
        EXPECT_TRUE(mediatest::Same(p.AsPicture(), ConvertedByLcms(original.AsPicture(), adobe), 1));
    }
}

// Transforms are kept by the colours' content: each Icc call builds a new object with its own
// bytes, yet equal profiles lead to one transform.
TEST(ColourConverter, PicturesOfTheSameColoursShareOneTransform) {
    const std::string p3 = MakeProfile(TestProfile::DisplayP3), adobe = MakeProfile(TestProfile::AdobeRgbLike);
    media::ColourConverter converter;
    for (int i = 0; i < 3; ++i) {
        Pixels p;
        Manage(converter, Icc(p3), p);
    }
    EXPECT_EQ(converter.TransformsMade(), 1);
    Pixels a, b;
    Manage(converter, Icc(adobe), a);
    Manage(converter, Icc(p3), b);
    // The Adobe-like profile adds the second transform, and the return to P3 adds none, so making
    // the second did not push out the first.
    EXPECT_EQ(converter.TransformsMade(), 2);
}

TEST(ColourConverter, ACancelStopsTheConversion) {
    // Set before the call, so Manage meets the cancel at once. The control holds a pointer to the
    // flag, which therefore has to outlive the conversion. The pixels are not checked, so nothing
    // is promised about their state after a cancel.
    std::atomic<bool> cancel{true};
    media::ColourConverter converter;
    media::DecodeControl control;
    control.cancel = &cancel;
    Pixels p;
    EXPECT_EQ(converter.Manage(Icc(MakeProfile(TestProfile::DisplayP3)), p.Target(), control), Failure::Cancelled);
}

}  // namespace
