// png_work_bench: what a PNG's decode costs in time against what its work limit counts,
// for every colour type and bit depth, so that the limit means the same time for each.
// Each kind is written at the largest height the limit takes (rows of 4096 pixels, and of
// 16 for the rows' own cost), its image data all zeros after the chosen filter: the files
// that cost the most work for their few bytes (a few hundred KB). Each is decoded through
// the programs' decoders to the size it fits in 1920x1080.
//
//   png_work_bench [--runs N] [--filter none|sub|up|average|paeth] [--width W]
//       The median of N runs (3) of each decode, with the filter given (paeth, the
//       costliest to undo), at the width given (4096 and 16 when none).
// Portable: built for Windows with the other benchmarks (bench/CMakeLists.txt); a native
// build of it measures the same code.
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "media/PictureDecoders.h"
#include "media/PngDecoder.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Kind {
    const char* name;
    int colourType, depth;
};
const Kind kKinds[] = {
    {"grey 1", 0, 1},        {"grey 2", 0, 2},        {"grey 4", 0, 4},         {"grey 8", 0, 8},
    {"grey 16", 0, 16},      {"palette 1", 3, 1},     {"palette 2", 3, 2},      {"palette 4", 3, 4},
    {"palette 8", 3, 8},     {"RGB 8", 2, 8},         {"RGB 16", 2, 16},        {"grey+alpha 8", 4, 8},
    {"grey+alpha 16", 4, 16}, {"RGBA 8", 6, 8},       {"RGBA 16", 6, 16},
};

int Channels(int colourType) { return colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1; }

void AppendBe32(std::string& out, std::uint32_t v) {
    for (int shift : {24, 16, 8, 0}) out += static_cast<char>(v >> shift);
}

void AppendChunk(std::string& png, const char* type, const std::string& data) {
    AppendBe32(png, static_cast<std::uint32_t>(data.size()));
    const std::string body = std::string(type, 4) + data;
    png += body;
    AppendBe32(png, static_cast<std::uint32_t>(
                        crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

std::string Ihdr(std::uint32_t width, std::uint32_t height, const Kind& kind) {
    std::string data;
    AppendBe32(data, width);
    AppendBe32(data, height);
    data += {static_cast<char>(kind.depth), static_cast<char>(kind.colourType), 0, 0, 0};
    return data;
}

std::string Start(std::uint32_t width, std::uint32_t height, const Kind& kind) {
    std::string png = "\x89PNG\r\n\x1a\n";
    AppendChunk(png, "IHDR", Ihdr(width, height, kind));
    if (kind.colourType == 3) AppendChunk(png, "PLTE", std::string(3 << kind.depth, '\x40'));
    return png;
}

// The largest height the decoder's header check takes at this width.
std::uint32_t LargestHeight(std::uint32_t width, const Kind& kind) {
    std::uint32_t low = 1, high = 0x7FFFFFFF;
    auto taken = [&](std::uint32_t height) {
        const std::string png = Start(width, height, kind);
        media::MemorySource source(png.data(), png.size());
        media::PictureHeader header;
        header.width = static_cast<int>(width);
        header.height = static_cast<int>(height);
        return media::CheckPngSize(source, header) == media::Failure::None;
    };
    if (!taken(low)) return 0;
    while (low < high) {
        const std::uint32_t mid = low + (high - low + 1) / 2;
        if (taken(mid)) low = mid;
        else high = mid - 1;
    }
    return low;
}

// The whole file: its rows all zeros after the filter byte, deflated (the run-length
// strategy, which finds these runs at once).
std::string Picture(std::uint32_t width, std::uint32_t height, const Kind& kind, int filter) {
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * Channels(kind.colourType) * kind.depth + 7) / 8;
    std::string row(rowBytes + 1, '\0');
    row[0] = static_cast<char>(filter);
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, 15, 9, Z_RLE);
    std::string idat;
    std::vector<unsigned char> out(1 << 20);
    for (std::uint32_t y = 0; y <= height; ++y) {
        const bool last = y == height;
        z.next_in = reinterpret_cast<Bytef*>(last ? nullptr : &row[0]);
        z.avail_in = last ? 0 : static_cast<uInt>(row.size());
        do {
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            idat.append(reinterpret_cast<const char*>(out.data()), out.size() - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    std::string png = Start(width, height, kind);
    AppendChunk(png, "IDAT", idat);
    AppendChunk(png, "IEND", "");
    return png;
}

// The size the fit rule gives in 1920x1080: scaled down to fit, never up.
void Fitted(std::uint32_t width, std::uint32_t height, int& w, int& h) {
    const double scale = std::min({1.0, 1920.0 / width, 1080.0 / height});
    w = std::max(1, static_cast<int>(width * scale + 0.5));
    h = std::max(1, static_cast<int>(height * scale + 0.5));
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 3, filter = 4;
    std::vector<std::uint32_t> widths;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i], value = argv[i + 1];
        if (option == "--runs") runs = std::max(1, std::atoi(value.c_str()));
        else if (option == "--width") widths.push_back(static_cast<std::uint32_t>(std::atoi(value.c_str())));
        else if (option == "--filter") {
            const char* names[] = {"none", "sub", "up", "average", "paeth"};
            filter = static_cast<int>(std::find(names, names + 5, value) - names);
            if (filter == 5) {
                std::fprintf(stderr, "png_work_bench: no filter %s\n", value.c_str());
                return 2;
            }
        } else {
            std::fprintf(stderr, "usage: png_work_bench [--runs N] [--filter none|sub|up|average|paeth] [--width W]\n");
            return 2;
        }
    }
    if (widths.empty()) widths = {4096, 16};
    static const media::PictureDecoders decoders;
    std::printf("%-14s %12s %9s %12s %10s %8s\n", "kind", "size", "file", "work", "decode", "ns/unit");
    for (const std::uint32_t width : widths)
        for (const Kind& kind : kKinds) {
            const std::uint32_t height = LargestHeight(width, kind);
            if (height == 0) continue;
            const std::string png = Picture(width, height, kind, filter);
            int w = 0, h = 0;
            Fitted(width, height, w, h);
            std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
            std::vector<double> times;
            media::Failure failure = media::Failure::None;
            for (int run = 0; run < runs; ++run) {
                media::MemorySource source(png.data(), png.size());
                media::DecodeControl control;
                const Clock::time_point start = Clock::now();
                failure = decoders.Decode(source, media::PixelTarget{pixels.data(), w, h}, control);
                times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            }
            std::sort(times.begin(), times.end());
            const double ms = times[times.size() / 2];
            const std::uint64_t work = media::PngDecodeCost(width, height, kind.colourType, kind.depth, false);
            char size[32];
            std::snprintf(size, sizeof size, "%ux%u", width, height);
            std::printf("%-14s %12s %6.0f KB %10.0f M %7.0f ms %8.2f%s\n", kind.name, size, png.size() / 1024.0,
                        work / 1e6, ms, ms * 1e6 / static_cast<double>(work),
                        failure == media::Failure::None ? "" : "  (failed)");
            std::fflush(stdout);
        }
    return 0;
}
