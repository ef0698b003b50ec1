// What a picture's colour profile costs the picture worker and how close its colours come
// to lcms2's own conversion (bench/colour-bench runs the steps, heif-enc and ImageMagick
// between them):
//   colour_bench write DIR    a 1920 x 1080 photo as a JPEG in Adobe RGB (colord's
//                             AdobeRGB1998.icc in DIR), a JPEG and a PNG in Display P3 (made
//                             with lcms2; the PNG for heif-enc to make display-p3.heic of),
//                             a PNG in ProPhoto RGB (colord's ProPhotoRGB.icc), and srgb.icc
//   colour_bench decode DIR   each decoded by Lumora to its own size, with and without its
//                             colours converted (DIR\ours-NAME.ppm, DIR\stored-NAME.ppm),
//                             and the conversion of 1920 x 1080 timed
//   colour_bench compare DIR  the mean and largest error per channel of ours against
//                             DIR\ref-NAME.ppm (ImageMagick's -profile to srgb.icc)
#include <windows.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Timing.h"
#include "media/ColourConverter.h"
#include "media/PictureDecoders.h"
#include "tests/support/ColourFixtures.h"
#include "tests/support/JpegWriter.h"
#include "tests/support/PictureBytes.h"

namespace {

// The one size used throughout: Photo makes it, Decode asks for it and ReadPpm rejects a file of
// another size, so pixel buffers can be compared index by index.
constexpr int kWidth = 1920, kHeight = 1080;

struct Picture {
    // Names the results, stored-NAME.ppm and ours-NAME.ppm, and the ref-NAME.ppm they are compared
    // with, so it must differ from row to row.
    const char* name;
    const char* file;
    const char* profileFile;  // in DIR; empty: made here
    bool written;             // by write; display-p3.heic is heif-enc's
};
// WriteAll, DecodeAll and CompareAll each walk this table in order and stop at the first row that
// fails. The extension in the file column also decides whether WriteAll makes a PNG or a JPEG.
const Picture kPictures[] = {{"adobe-rgb", "adobe-rgb.jpg", "AdobeRGB1998.icc", true},
                             {"display-p3", "display-p3.jpg", "", true},
                             {"display-p3-heic", "display-p3.heic", "", false},
                             {"prophoto", "prophoto.png", "ProPhotoRGB.icc", true}};

// A file that cannot be opened gives an empty string, the same as an empty file. Profile passes
// that on, and ReadPpm then finds no header in it.
std::string Read(const std::string& path) {
    std::string bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[65536];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
        std::fclose(f);
    }
    return bytes;
}

bool Write(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first in the condition so that the file is closed even after a short write. Its
    // result counts too, since buffered bytes may fail to reach the disk only then.
    return std::fclose(f) == 0 && ok;
}

// A photo-like picture: smooth light and shade, saturated patches, fine noise.
std::vector<std::uint32_t> Photo() {
    std::vector<std::uint32_t> p(static_cast<std::size_t>(kWidth) * kHeight);
    // A fixed start keeps the noise from changing between runs. The state runs on through channels
    // and pixels, so neighbours get different noise.
    std::uint32_t seed = 1;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const double u = x / double(kWidth), v = y / double(kHeight);
            auto channel = [&](double phase, double scale) {
                // The wave stays within 0.05 to 0.95 and the noise adds at most 0.02 either way,
                // so a channel lies between 0.03 and 0.97, or 8 to 247 of 255. The clamp below
                // matters only if these factors grow.
                double c = 0.5 + 0.45 * std::sin(6.0 * u * scale + phase) * std::cos(4.0 * v + phase * 2);
                seed = seed * 1664525u + 1013904223u;
                // Takes the top byte because the low bits of a generator that wraps at 32 bits
                // repeat after short periods.
                c += ((seed >> 24) / 255.0 - 0.5) * 0.04;
                return static_cast<std::uint32_t>(std::lround(std::fmin(1.0, std::fmax(0.0, c)) * 255));
            };
            p[static_cast<std::size_t>(y) * kWidth + x] =
                0xFF000000u | (channel(0.0, 1.0) << 16) | (channel(1.3, 1.7) << 8) | channel(2.6, 0.6);
        }
    return p;
}

std::string Ppm(const std::vector<std::uint32_t>& pixels) {
    std::string ppm = "P6\n" + std::to_string(kWidth) + " " + std::to_string(kHeight) + "\n255\n";
    // Each cast keeps the low eight bits, so the top byte is dropped and pixels with 0xFF or 0
    // there give the same file.
    for (std::uint32_t p : pixels) ppm += {char(p >> 16), char(p >> 8), char(p)};
    return ppm;
}

// A PPM of kWidth x kHeight as 0x00RRGGBB; empty when it is none.
std::vector<std::uint32_t> ReadPpm(const std::string& path) {
    const std::string ppm = Read(path);
    int width = 0, height = 0, maxval = 0, consumed = 0;
    // %n is not counted in sscanf's result, so 3 means that all three numbers were read. It leaves
    // in consumed the length of the header up to the end of maxval.
    if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &width, &height, &maxval, &consumed) != 3 || width != kWidth ||
        height != kHeight || maxval != 255)
        return {};
    // One whitespace byte separates maxval from the pixels. For "P6\n1920 1080\n255\n" consumed is
    // 16 and the pixels start at 17.
    const std::size_t at = static_cast<std::size_t>(consumed) + 1;
    if (ppm.size() < at + std::size_t(kWidth) * kHeight * 3) return {};
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kWidth) * kHeight);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        // Read as unsigned bytes: a signed char above 127 would spread its sign over the other
        // channels.
        const auto* b = reinterpret_cast<const std::uint8_t*>(ppm.data() + at + 3 * i);
        pixels[i] = (std::uint32_t{b[0]} << 16) | (std::uint32_t{b[1]} << 8) | b[2];
    }
    return pixels;
}

// With colours null the pixels stay as the file stores them. The control belongs to the caller,
// who reads the colour results from it afterwards; it also keeps the pointer to colours. A failed
// decode gives an empty vector.
std::vector<std::uint32_t> Decode(const std::string& bytes, media::ColourManagement* colours, media::DecodeControl& control) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kWidth) * kHeight);
    media::MemorySource source(bytes.data(), bytes.size());
    control.colourManagement = colours;
    if (media::PictureDecoders().Decode(source, {pixels.data(), kWidth, kHeight}, control) != media::Failure::None)
        pixels.clear();
    return pixels;
}

std::string Profile(const std::string& dir, const Picture& p) {
    return *p.profileFile ? Read(dir + "\\" + p.profileFile) : testsupport::MakeProfile(testsupport::TestProfile::DisplayP3);
}

int WriteAll(const std::string& dir) {
    const std::vector<std::uint32_t> photo = Photo();
    testsupport::JpegOptions options;
    options.quality = 95;
    options.fullChroma = true;
    const std::string jpeg = testsupport::EncodeJpeg(kWidth, kHeight, photo, options);
    const std::string png = testsupport::EncodePng(kWidth, kHeight, photo);
    // The photo is encoded once and only the profile differs, so files of one format carry the
    // same pixel values with different meanings.
    auto withIccp = [&](const std::string& profile) {
        return testsupport::WithPngChunks(png, testsupport::PngChunk("iCCP", testsupport::IccpData(profile)));
    };
    Write(dir + "\\srgb.icc", testsupport::MakeProfile(testsupport::TestProfile::Srgb));
    for (const Picture& p : kPictures) {
        const std::string profile = Profile(dir, p);
        if (profile.empty()) {
            std::fprintf(stderr, "colour_bench: no %s in %s\n", p.profileFile, dir.c_str());
            return 1;
        }
        // The HEIC itself is made outside this program, so this row leaves only its source PNG,
        // with the profile embedded.
        if (!p.written) {
            Write(dir + "\\display-p3-for-heic.png", withIccp(profile));
            continue;
        }
        Write(dir + "\\" + p.file, std::string(p.file).find(".png") != std::string::npos ? withIccp(profile)
                                                                                      : testsupport::WithJpegProfile(jpeg, profile));
    }
    return 0;
}

int DecodeAll(const std::string& dir) {
    std::printf("Colour conversion of %d x %d on the picture worker's thread (B,G,R,X in place):\n", kWidth, kHeight);
    for (const Picture& p : kPictures) {
        const std::string file = Read(dir + "\\" + p.file);
        media::DecodeControl plain, managed;
        media::ColourConverter converter;
        const std::vector<std::uint32_t> stored = Decode(file, nullptr, plain);
        const std::vector<std::uint32_t> ours = Decode(file, &converter, managed);
        // The outcome is checked as well as the pixels: a picture decoded with its profile passed
        // over would otherwise be reported as converted.
        if (stored.empty() || ours.empty() || managed.colourOutcome.kind != media::ColourOutcome::Kind::Converted) {
            std::fprintf(stderr, "colour_bench: %s did not decode with its colours converted\n", p.file);
            return 1;
        }
        Write(dir + "\\stored-" + p.name + ".ppm", Ppm(stored));
        Write(dir + "\\ours-" + p.name + ".ppm", Ppm(ours));
        // The conversion alone: the first with its transform made, then with it kept.
        std::vector<std::uint32_t> pixels = stored;
        // A new converter, because the one used for the decode above may already hold the
        // transform, and the first time is meant to include making it.
        media::ColourConverter fresh;
        media::DecodeControl control;
        const double first = bench::TimeOnce([&] { fresh.Manage(plain.colours, {pixels.data(), kWidth, kHeight}, control); });
        std::printf("  %-16s transform made and applied %6.1f ms\n", p.name, first);
        bench::Time((std::string(p.name) + ", transform kept").c_str(), 40, [&] {
            // Manage converts in place, so each round must start from the stored pixels again. The
            // copy is therefore part of this time, and the next measurement shows its share.
            pixels = stored;
            fresh.Manage(plain.colours, {pixels.data(), kWidth, kHeight}, control);
        });
        bench::Time((std::string(p.name) + ", copying the pixels alone").c_str(), 20, [&] { pixels = stored; });
    }
    return 0;
}

int CompareAll(const std::string& dir) {
    std::printf("Against ImageMagick's -profile to lcms2's sRGB, over the whole %d x %d picture (of 255):\n", kWidth,
                kHeight);
    std::printf("  %-16s %-10s %22s %14s\n", "picture", "drawn", "mean error R, G, B", "largest");
    for (const Picture& p : kPictures) {
        const std::vector<std::uint32_t> reference = ReadPpm(dir + "\\ref-" + p.name + ".ppm");
        if (reference.empty()) {
            std::fprintf(stderr, "colour_bench: no reference ref-%s.ppm\n", p.name);
            return 1;
        }
        // The "stored" rows show the error with no conversion at all, the scale against which to
        // judge the "ours" rows.
        for (const char* kind : {"ours", "stored"}) {
            const std::vector<std::uint32_t> drawn = ReadPpm(dir + "\\" + kind + "-" + p.name + ".ppm");
            double sum[3] = {};
            int largest = 0;
            for (std::size_t i = 0; i < drawn.size(); ++i)
                for (int c = 0; c < 3; ++c) {
                    // The shift is 16, 8 and 0 for red, green and blue. Both sides become int
                    // before the subtraction, since 10 - 12 in unsigned arithmetic would wrap to a
                    // huge number. Absolute differences keep errors of +3 and -3 from cancelling
                    // in the mean.
                    const int d = std::abs(int((drawn[i] >> (16 - 8 * c)) & 0xFF) - int((reference[i] >> (16 - 8 * c)) & 0xFF));
                    sum[c] += d;
                    largest = std::max(largest, d);
                }
            const double n = drawn.empty() ? 1 : double(drawn.size());
            std::printf("  %-16s %-10s %6.2f, %5.2f, %5.2f %14d\n", p.name,
                        std::string(kind) == "ours" ? "converted" : "as stored", sum[0] / n, sum[1] / n, sum[2] / n,
                        largest);
        }
    }
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: colour_bench write|decode|compare DIR\n");
        return 2;
    }
    const std::wstring what = argv[1];
    char dir[MAX_PATH * 3];
    // The paths go to std::fopen, which takes narrow strings, so the folder is converted to the
    // ANSI code page. The length -1 makes the call include the terminating null.
    WideCharToMultiByte(CP_ACP, 0, argv[2], -1, dir, sizeof dir, nullptr, nullptr);
    // The steps build on each other's files: decode needs those of write and the HEIC, and compare
    // needs decode's PPMs and the references. Exit code 1 means that a step failed, 2 a wrong
    // command line.
    if (what == L"write") return WriteAll(dir);
    if (what == L"decode") return DecodeAll(dir);
    if (what == L"compare") return CompareAll(dir);
    return 2;
}
