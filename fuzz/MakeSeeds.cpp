// make_seeds KIND DIRECTORY: writes the fuzz targets' starting inputs of one kind, small
// well-formed files of every variant the decoders tell apart, through the tests' fixture
// writers (fuzz/CMakeLists.txt runs it at build time).
//   jpeg    baseline and progressive, 4:2:0 and 4:4:4, restart markers, arithmetic coding,
//           greyscale, CMYK and YCCK, EXIF orientations, odd sizes; files of several
//           scans decoded at a half, a quarter and an eighth of their size
//   gif     plain, interlaced, transparent, animated, a first image off its screen
//   header  one picture of each type the header reader knows
//   icc     colour profiles made with lcms2: sRGB, Display P3, Adobe RGB's and ProPhoto's
//           spaces, grey, Lab, CMYK, a device link
//   png-profile   PNGs with iCCP, sRGB, gAMA and cHRM
//   webp-profile  the WebP named after it, made an extended file with an ICCP chunk
// JPEGs carry profiles too, whole and in parts. Exits 1 when a file cannot be made.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/ColourFixtures.h"
#include "tests/support/GifWriter.h"
#include "tests/support/JpegWriter.h"
#include "tests/support/PictureBytes.h"

namespace {

using testsupport::GifImage;
using testsupport::GifPicture;
using testsupport::JpegOptions;

std::string directory;
bool ok = true;

void Put(const std::string& name, const std::string& bytes) {
    std::ofstream out(directory + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (bytes.empty() || !out) {
        std::fprintf(stderr, "make_seeds: cannot write %s/%s\n", directory.c_str(), name.c_str());
        ok = false;
    }
}

// Quadrants with a little noise, so that the coefficients are not all zero.
std::vector<std::uint32_t> Pixels(int width, int height) {
    std::vector<std::uint32_t> p = testsupport::Quadrants(width, height, 0xD04020, 0x20A040, 0x2040D0, 0xF0F0F0);
    std::uint32_t seed = 7;
    for (std::uint32_t& v : p) v ^= ((seed = seed * 1664525u + 1013904223u) >> 24) & 0x1F1F1F;
    return p;
}

std::vector<std::uint32_t> Inks(int width, int height) {
    std::vector<std::uint32_t> p = Pixels(width, height);
    for (std::uint32_t& v : p) v = (v << 8) | (v >> 24);  // C, M, Y from the colour, K from the top byte
    return p;
}

void Jpegs() {
    struct Variant {
        const char* name;
        JpegOptions options;
    } variants[] = {
        {"baseline-420", {75}},
        {"baseline-444", {75, false, 0, true}},
        {"progressive-420", {75, true}},
        {"progressive-444", {75, true, 0, true}},
        {"restart", {75, false, 0, false, 1}},
        {"progressive-restart", {75, true, 0, false, 1}},
        {"arithmetic", {75, false, 0, false, 0, true}},
        {"arithmetic-progressive", {75, true, 0, false, 0, true}},
        {"grey", {75, false, 0, false, 0, false, true}},
        {"grey-progressive", {75, true, 0, false, 0, false, true}},
        {"orientation-3", {75, false, 3}},
        {"orientation-6", {75, false, 6}},
        {"orientation-8-progressive", {75, true, 8}},
    };
    for (const Variant& v : variants) Put(std::string(v.name) + ".jpg", testsupport::EncodeJpeg(48, 32, Pixels(48, 32), v.options));
    // Files of several scans larger than the targets' 64 x 64, so that they decode at a
    // half, a quarter and an eighth of their size: libjpeg's progression, then bands and
    // bits of their own, DC scans apart, a sequential scan a component.
    using Scan = testsupport::JpegScanScript;
    JpegOptions half{50, true}, quarter{50, false}, eighth{50, false}, apart{50, false};
    quarter.fullChroma = true;
    quarter.scans = {{3, {0, 1, 2}, 0, 0, 0, 1}, {1, {0}, 1, 2, 0, 1}, {1, {0}, 3, 63, 0, 1}, {1, {1}, 1, 63, 0, 0},
                     {1, {2}, 1, 63, 0, 0},      {3, {0, 1, 2}, 0, 0, 1, 0}, {1, {0}, 1, 63, 1, 0}};
    eighth.scans = {{1, {0}, 0, 0, 0, 0}, {1, {1}, 0, 0, 0, 0}, {1, {2}, 0, 0, 0, 0}, {1, {0}, 1, 9, 0, 0},
                    {1, {0}, 10, 63, 0, 0}, {1, {1}, 1, 63, 0, 0}, {1, {2}, 1, 63, 0, 0}};
    apart.scans = {Scan{1, {0}, 0, 63, 0, 0}, Scan{1, {1}, 0, 63, 0, 0}, Scan{1, {2}, 0, 63, 0, 0}};
    Put("progressive-half.jpg", testsupport::EncodeJpeg(128, 96, Pixels(128, 96), half));
    Put("progressive-quarter-444.jpg", testsupport::EncodeJpeg(256, 160, Pixels(256, 160), quarter));
    Put("progressive-eighth.jpg", testsupport::EncodeJpeg(512, 320, Pixels(512, 320), eighth));
    Put("sequential-scans-quarter.jpg", testsupport::EncodeJpeg(256, 160, Pixels(256, 160), apart));
    Put("odd-size.jpg", testsupport::EncodeJpeg(17, 11, Pixels(17, 11)));
    Put("one-pixel.jpg", testsupport::EncodeJpeg(1, 1, Pixels(1, 1)));
    Put("cmyk-adobe.jpg", testsupport::EncodeCmykJpeg(32, 32, Inks(32, 32), false, true));
    Put("cmyk.jpg", testsupport::EncodeCmykJpeg(32, 32, Inks(32, 32), false, false));
    Put("ycck.jpg", testsupport::EncodeCmykJpeg(32, 32, Inks(32, 32), true, true));
    JpegOptions progressive;
    progressive.progressive = true;
    Put("ycck-progressive.jpg", testsupport::EncodeCmykJpeg(32, 32, Inks(32, 32), true, true, progressive));
    // Orientation 6 in big-endian TIFF order, put in by hand after the start of image.
    const std::string plain = testsupport::EncodeJpeg(32, 16, Pixels(32, 16));
    const std::string exif = testsupport::ExifOrientationSegment(6, true);
    const std::size_t length = exif.size() + 2;
    Put("orientation-6-big-endian.jpg", plain.substr(0, 2) + "\xFF\xE1" + static_cast<char>(length >> 8) +
                                            static_cast<char>(length & 0xFF) + exif + plain.substr(2));
    // Colour profiles: in one marker, in parts of 150 bytes in reverse order, grey.
    using testsupport::TestProfile;
    const std::string p3 = testsupport::MakeProfile(TestProfile::DisplayP3);
    Put("profile.jpg", testsupport::WithJpegProfile(plain, p3));
    std::vector<int> reversed;
    for (int i = static_cast<int>((p3.size() + 149) / 150) - 1; i >= 0; --i) reversed.push_back(i);
    Put("profile-in-parts.jpg", testsupport::WithJpegProfile(plain, p3, 150, reversed));
    JpegOptions grey;
    grey.grey = true;
    Put("profile-grey.jpg", testsupport::WithJpegProfile(testsupport::EncodeJpeg(32, 16, Pixels(32, 16), grey),
                                                         testsupport::MakeProfile(TestProfile::Grey)));
}

void Profiles() {
    using testsupport::TestProfile;
    const struct {
        const char* name;
        TestProfile profile;
    } profiles[] = {{"srgb", TestProfile::Srgb},       {"display-p3", TestProfile::DisplayP3},
                    {"adobe-rgb", TestProfile::AdobeRgbLike}, {"prophoto", TestProfile::ProPhotoLike},
                    {"grey", TestProfile::Grey},       {"lab", TestProfile::Lab},
                    {"cmyk", TestProfile::Cmyk},       {"device-link", TestProfile::DeviceLink}};
    for (const auto& p : profiles) Put(std::string(p.name) + ".icc", testsupport::MakeProfile(p.profile));
}

std::string Be32(std::uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

void PngProfiles() {
    using testsupport::PngChunk;
    const std::string png = testsupport::EncodePng(24, 16, Pixels(24, 16));
    std::string chrm;
    for (double v : {0.3127, 0.3290, 0.64, 0.33, 0.21, 0.71, 0.15, 0.06}) chrm += Be32(static_cast<std::uint32_t>(v * 100000));
    Put("iccp.png", testsupport::WithPngChunks(png, PngChunk("iCCP", testsupport::IccpData(testsupport::MakeProfile(
                                                                          testsupport::TestProfile::ProPhotoLike)))));
    Put("srgb.png", testsupport::WithPngChunks(png, PngChunk("sRGB", std::string(1, '\0'))));
    Put("gama-chrm.png", testsupport::WithPngChunks(png, PngChunk("gAMA", Be32(45455)) + PngChunk("cHRM", chrm)));
}

void WebPProfiles(const std::string& source) {
    std::ifstream in(source, std::ios::binary);
    const std::string webp((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The fixture's canvas: a simple lossy file of 67 x 45.
    Put("iccp.webp", webp.empty() ? std::string()
                                  : testsupport::WithWebPProfile(webp, 67, 45,
                                                                 testsupport::MakeProfile(testsupport::TestProfile::DisplayP3)));
}

GifImage Image(int width, int height, int colours) {
    GifImage image;
    image.width = width;
    image.height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.indices.push_back(static_cast<std::uint8_t>((x / 3 + y * 5 + x * y) % colours));
    return image;
}

GifPicture Gif(int width, int height, std::vector<GifImage> images) {
    GifPicture gif;
    gif.width = width;
    gif.height = height;
    gif.palette = {0x000000, 0xD04020, 0x20A040, 0x2040D0, 0xF0F0F0, 0x808000, 0x10E0E0, 0xFFFFFF};
    gif.images = std::move(images);
    return gif;
}

void Gifs() {
    Put("plain.gif", testsupport::EncodeGif(Gif(40, 24, {Image(40, 24, 8)})));
    GifImage interlaced = Image(40, 24, 8);
    interlaced.interlaced = true;
    Put("interlaced.gif", testsupport::EncodeGif(Gif(40, 24, {interlaced})));
    GifImage transparent = Image(40, 24, 8);
    transparent.control = true;
    transparent.transparent = 2;
    Put("transparent.gif", testsupport::EncodeGif(Gif(40, 24, {transparent})));
    GifImage second = Image(20, 12, 4);
    second.left = 10;
    second.top = 6;
    second.control = true;
    Put("animated.gif", testsupport::EncodeGif(Gif(40, 24, {transparent, second, interlaced})));
    GifImage placed = Image(30, 20, 8);
    placed.left = 25;
    placed.top = 10;
    placed.interlaced = true;
    Put("past-the-screen.gif", testsupport::EncodeGif(Gif(40, 24, {placed})));
    Put("two-colours.gif", testsupport::EncodeGif(Gif(9, 9, {Image(9, 9, 2)})));
}

void Headers() {
    Put("picture.jpg", testsupport::EncodeJpeg(24, 16, Pixels(24, 16)));
    Put("turned.jpg", testsupport::EncodeJpeg(24, 16, Pixels(24, 16), JpegOptions{75, false, 6}));
    Put("picture.png", testsupport::EncodePng(12, 8, Pixels(12, 8)));
    Put("bottom-up.bmp", testsupport::EncodeBmp(12, 8, Pixels(12, 8)));
    Put("top-down.bmp", testsupport::EncodeBmp(12, 8, Pixels(12, 8), true));
    GifImage image = Image(12, 8, 8);
    image.control = true;
    image.transparent = 1;
    image.left = 2;
    Put("extension-first.gif", testsupport::EncodeGif(Gif(16, 8, {image})));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: make_seeds jpeg|gif|header|icc|png-profile|webp-profile DIRECTORY [WEBP]\n");
        return 2;
    }
    const std::string kind = argv[1];
    directory = argv[2];
    if (kind == "jpeg") Jpegs();
    else if (kind == "gif") Gifs();
    else if (kind == "header") Headers();
    else if (kind == "icc") Profiles();
    else if (kind == "png-profile") PngProfiles();
    else if (kind == "webp-profile" && argc == 4) WebPProfiles(argv[3]);
    else {
        std::fprintf(stderr, "make_seeds: no kind '%s'\n", kind.c_str());
        return 2;
    }
    return ok ? 0 : 1;
}
