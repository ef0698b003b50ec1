// decode_bench.exe [picture]: times DecodePicture on a large photo-like picture, by default
// a generated 6000x4000 JPEG (and the same as PNG), for the screen size 1920x1080 and
// for target sizes that make libjpeg-turbo decode at each of its DCT scales.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "support/picture_writer.h"
#include "support/temp_dir.h"
#include "win32/jpeg_decoder.h"
#include "win32/pictures.h"
#include "win32/scoped.h"
#include "win32/utf8.h"

namespace {

// Smooth gradients with a little noise: compresses about as a photo does.
std::vector<std::uint32_t> PhotoLike(int width, int height) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    std::uint32_t seed = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int noise = static_cast<int>(seed >> 28) - 8;
            auto channel = [&](int v) { return static_cast<std::uint32_t>(std::clamp(v + noise, 0, 255)); };
            const std::uint32_t r = channel(x * 255 / width), g = channel(y * 255 / height),
                                b = channel(((x + y) / 16) % 256);
            pixels[static_cast<std::size_t>(y) * width + x] = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    return pixels;
}

double Milliseconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Decodes several times and prints the fastest and the median run.
void Time(const std::string& path, const char* label, int width, int height, int runs) {
    std::vector<double> times;
    bool ok = true;
    for (int i = 0; i < runs && ok; ++i) {
        win32::Bitmap bitmap;
        const auto start = std::chrono::steady_clock::now();
        ok = win32::DecodePicture(path, width, height, bitmap);
        times.push_back(Milliseconds(std::chrono::steady_clock::now() - start));
    }
    if (!ok) {
        std::printf("%-28s %5dx%-5d  decode failed\n", label, width, height);
        return;
    }
    std::sort(times.begin(), times.end());
    std::printf("%-28s %5dx%-5d  best %7.1f ms  median %7.1f ms  (%d runs)\n", label, width, height,
                times.front(), times[times.size() / 2], runs);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    win32::ComApartment apartment;
    testsupport::TempDir dir;
    std::string jpeg, png;
    int width = 6000, height = 4000;
    if (argc > 1) {
        jpeg = win32::Narrow(argv[1], static_cast<int>(std::wcslen(argv[1])));
        win32::WinPictureSource source;
        if (!source.ReadSize(jpeg, width, height)) {
            std::fprintf(stderr, "decode_bench: %s is no picture that can be loaded\n", jpeg.c_str());
            return 1;
        }
    } else {
        jpeg = dir.File("photo.jpg");
        png = dir.File("photo.png");
        const auto pixels = PhotoLike(width, height);
        if (!testsupport::WritePixels(jpeg, testsupport::PictureType::Jpeg, width, height, pixels) ||
            !testsupport::WritePixels(png, testsupport::PictureType::Png, width, height, pixels)) {
            std::fprintf(stderr, "decode_bench: could not write the sample pictures\n");
            return 1;
        }
    }
    std::printf("%s: %dx%d, %zu bytes\n", jpeg.c_str(), width, height, testsupport::ReadBytes(jpeg).size());

    const int runs = 5;
    Time(jpeg, "JPEG for the screen", 1920, 1080, runs);
    for (int denominator : {8, 4, 2, 1}) {
        const int w = (width + denominator - 1) / denominator, h = (height + denominator - 1) / denominator;
        char label[64];
        std::snprintf(label, sizeof label, "JPEG at DCT scale 1/%d",
                      win32::JpegScaleDenominator(width, height, w, h));
        Time(jpeg, label, w, h, runs);
    }
    Time(jpeg, "JPEG at 1/4, then box", 1000, 667, runs);
    if (!png.empty()) {
        std::printf("%s: %dx%d, %zu bytes\n", png.c_str(), width, height, testsupport::ReadBytes(png).size());
        Time(png, "PNG through WIC, screen", 1920, 1080, 3);
    }
    return 0;
}
