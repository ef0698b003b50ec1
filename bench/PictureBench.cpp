// picture_bench.exe: what the pictures cost, measured under Wine (bench/picture-bench runs
// both modes at both screen sizes). Photo-like pictures are generated once into a
// directory (default: bench-pictures beside this program) and kept for later runs.
//
//   picture_bench pictures [--dir D]
//       Writes the pictures that are not there yet, but for the WebP, HEIC and AVIF ones,
//       which the Windows build cannot encode: bench/picture-bench makes those with cwebp,
//       heif-enc and avifenc from PNGs written here.
//   picture_bench grid OUT COLUMNS WIDTH HEIGHT TILE...
//       Puts the HEIC tiles (each a HEIC of its own, row by row) together as a grid picture
//       of WIDTH x HEIGHT in OUT, as a phone writes its photos.
//   picture_bench decode [--runs N] [--dir D] [--only TEXT] [--before-bench PATH]
//       For every picture and for the boxes 1920x1080 and 1280x1024: the median time to
//       decode and fit it and the peak memory that took, for our decoder, its library's
//       own decode (bench/TurboScaled.h, bench/Yardsticks.h) and a naive WIC decode with
//       WIC's scaler; each measured in a process of its own, so the peaks are apart.
//       --only: the pictures whose names hold TEXT; --before-bench: our decoder as another
//       build of this program (its picture_bench.exe) has it, too.
//   picture_bench show [--rounds N] [--soak TICKS] [--dir D] [--lumora PATH] [--before PATH]
//       Runs Lumora.scr over the list at 700 ms a picture on the screen it finds, and
//       reports from its timing log (LUMORA_TIMING_LOG) the tick-to-paint of every
//       picture and whether the prepared picture was used; then the process's peak
//       working set (over the large baseline photos, and over the progressive ones, for
//       which --before runs another build of Lumora.scr too, side by side), its CPU
//       between ticks with nothing to prepare, and (with --soak) its handles and memory
//       before and after TICKS ticks at 50 ms.
//   picture_bench heif-peaks [--rounds N] [--dir D] [--lumora PATH] [--before PATH]
//       The show's peak working set over the HEIC photos alone, then the AVIF ones (a round
//       and a half each, one shown and one prepared), by this build and by --before's
//       Lumora.scr in turn, N times.
//   picture_bench frames [--frames N] [--dir D] [--lumora PATH]
//       An animated GIF of N frames (default 5000 and 500) of 1000x1000 on a 1000x1000
//       screen, shown alone by Lumora.scr at 700 ms: a key is typed 1 s after the show's
//       window appears; reports how long the program took to end after it and the
//       program's peak working set.
//   picture_bench pair-sources [--dir D]
//       Writes the 32-bit sources of the pair of 50 MP PNGs, from which bench/read-ahead-bench
//       makes the 24-bit PNGs that picture_bench pair shows.
//   picture_bench pair [--pictures N] [--dir D] [--lumora PATH] [--before PATH]
//       Two different 50 MP PNGs in turn at 700 ms, then three, N pictures
//       (20) after the first: how many were prepared at their tick, tick to paint, decode
//       times and the peak working set, for this build and (--before) another's Lumora.scr.
#include <windows.h>
#include <psapi.h>
#include <wincodec.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <utility>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/TurboScaled.h"
#include "bench/Yardsticks.h"
#include "Driver.h"
#include "support/PictureDecoding.h"
#include "support/PictureWriter.h"
#include "tests/support/GifWriter.h"
#include "tests/support/HeifWriter.h"
#include "tests/support/JpegWriter.h"
#include "media/JpegDecoder.h"
#include "settings/Settings.h"
#include "toolkit/FileSystem.h"
#include "toolkit/Fitting.h"
#include "win32/platform/Directories.h"
#include "win32/platform/WinPictureSource.h"
#include "bench/ComScoped.h"
#include "win32/platform/Scoped.h"
#include "win32/platform/Utf8.h"

namespace {

using Clock = std::chrono::steady_clock;
using testsupport::PictureType;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// ---- Photo-like pictures -------------------------------------------------------------

// Value noise: a lattice of random values, interpolated smoothly; summed over octaves it
// gives fractal texture from hills down to single pixels.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : values_(kSize * kSize) {
        for (float& v : values_) v = static_cast<float>((seed = seed * 1664525u + 1013904223u) >> 8) / 16777216.0f;
    }
    float At(float x, float y) const {
        const int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
        const float fx = Smooth(x - static_cast<float>(xi)), fy = Smooth(y - static_cast<float>(yi));
        const float a = V(xi, yi), b = V(xi + 1, yi), c = V(xi, yi + 1), d = V(xi + 1, yi + 1);
        return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
    }
    // Octaves from wavelength `scale` pixels down to 2 pixels, each half the last.
    float Fractal(float x, float y, float scale) const {
        float sum = 0, amplitude = 1, total = 0;
        for (float w = scale; w >= 2.0f; w *= 0.5f, amplitude *= 0.62f) {
            sum += amplitude * At(x / w + w, y / w - w);
            total += amplitude;
        }
        return sum / total;
    }

private:
    static constexpr int kSize = 512;
    static float Smooth(float t) { return t * t * (3 - 2 * t); }
    float V(int x, int y) const { return values_[static_cast<std::size_t>((y & (kSize - 1)) * kSize + (x & (kSize - 1)))]; }
    std::vector<float> values_;
};

// Hills of colour with fine fractal texture, hard-edged regions (as leaves against sky
// or a roof against a wall), thin dark lines, and sensor grain (unless told none).
std::vector<std::uint32_t> PhotoLike(int width, int height, std::uint32_t seed, bool grainy = true) {
    const Noise shape(seed), texture(seed * 7 + 1), hue(seed * 13 + 5);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    const float big = static_cast<float>(std::max(width, height)) / 6;
    std::uint32_t grain = seed;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const float fx = static_cast<float>(x), fy = static_cast<float>(y);
            const float s = shape.Fractal(fx, fy, big);
            const float t = texture.Fractal(fx, fy, 48);
            const float h = hue.At(fx / big, fy / big);
            const bool region = s > 0.52f;                         // a hard edge
            const bool line = std::fabs(t - 0.5f) < 0.006f;       // thin dark contours
            float r = region ? 60 + 150 * h : 170 + 70 * s;
            float g = region ? 90 + 120 * t : 150 + 80 * h;
            float b = region ? 40 + 60 * s : 190 + 50 * t;
            const float detail = (t - 0.5f) * 150;
            grain = grain * 1664525u + 1013904223u;
            const float noise = grainy ? static_cast<float>(static_cast<int>(grain >> 27) - 16) : 0.0f;
            auto channel = [&](float v) {
                v += detail + noise;
                if (line) v *= 0.35f;
                return static_cast<std::uint32_t>(std::clamp(v, 0.0f, 255.0f));
            };
            pixels[static_cast<std::size_t>(y) * width + x] =
                0xFF000000u | (channel(r) << 16) | (channel(g) << 8) | channel(b);
        }
    }
    return pixels;
}

// 6 x 7 x 6 levels with ordered dithering: a GIF palette of 252 colours.
void Quantise(std::vector<std::uint32_t>& pixels, int width) {
    static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const int x = static_cast<int>(i % static_cast<std::size_t>(width)), y = static_cast<int>(i / static_cast<std::size_t>(width));
        const float d = (static_cast<float>(bayer[y & 3][x & 3]) + 0.5f) / 16.0f - 0.5f;
        auto level = [d](std::uint32_t v, int levels) {
            const float step = 255.0f / static_cast<float>(levels - 1);
            const int q = std::clamp(static_cast<int>(std::lround(static_cast<float>(v) / step + d)), 0, levels - 1);
            return static_cast<std::uint32_t>(std::lround(static_cast<float>(q) * step));
        };
        const std::uint32_t p = pixels[i];
        pixels[i] = 0xFF000000u | (level((p >> 16) & 0xFF, 6) << 16) | (level((p >> 8) & 0xFF, 7) << 8) |
                    level(p & 0xFF, 6);
    }
}

// The formats measured; WebP, HEIC and AVIF pictures come from outside (see the top of
// this file).
enum class Format { Jpeg, Gif, Png, Bmp, WebP, Heif, Avif };
bool Outside(Format f) { return f == Format::WebP || f == Format::Heif || f == Format::Avif; }

struct Picture {
    std::string name;
    Format format;
    int width, height;
    std::uint32_t seed = 0;  // of its content: the same picture whichever others are made
    bool progressive = false, fullChroma = false;  // JPEG: libjpeg's progression; 4:4:4
    bool source = false;  // written only for an encoder outside, neither decoded nor shown
    bool pair = false;    // the source of one of the pair of large PNGs (photo-50mp-*.png)
};

PictureType WriterType(Format f) {
    switch (f) {
    case Format::Jpeg: return PictureType::Jpeg;
    case Format::Gif: return PictureType::Gif;
    case Format::Bmp: return PictureType::Bmp;
    default: return PictureType::Png;
    }
}

// The format a picture's name ends in.
Format FormatOf(const std::string& path) {
    const std::string ext = path.substr(path.find_last_of('.') + 1);
    if (ext == "gif") return Format::Gif;
    if (ext == "png") return Format::Png;
    if (ext == "bmp") return Format::Bmp;
    if (ext == "webp") return Format::WebP;
    if (ext == "heic") return Format::Heif;
    if (ext == "avif") return Format::Avif;
    return Format::Jpeg;
}

std::vector<Picture> Pictures() {
    std::vector<Picture> list;
    const int jpegs[][2] = {{1728, 1152}, {4240, 2832}, {6000, 4000}, {8640, 5760}};
    const char* mp[] = {"2", "12", "24", "50"};
    for (int i = 0; i < 4; ++i) {
        list.push_back({std::string("photo-") + mp[i] + "mp-landscape.jpg", Format::Jpeg, jpegs[i][0], jpegs[i][1]});
        list.push_back({std::string("photo-") + mp[i] + "mp-portrait.jpg", Format::Jpeg, jpegs[i][1], jpegs[i][0]});
    }
    // Progressive, as web pages and photo services keep photos; 4:4:4 as ImageMagick
    // writes from quality 90 on.
    for (int i = 1; i < 4; ++i)
        for (bool full : {false, true})
            list.push_back({std::string("photo-") + mp[i] + "mp-progressive" + (full ? "-444" : "") + ".jpg", Format::Jpeg,
                            jpegs[i][0], jpegs[i][1], 0, true, full});
    list.push_back({"photo-24mp.gif", Format::Gif, 6000, 4000});
    list.push_back({"photo-24mp.png", Format::Png, 6000, 4000});
    list.push_back({"photo-24mp.bmp", Format::Bmp, 6000, 4000});
    // Encoded from photo-24mp.png by bench/picture-bench: lossy at quality 90, lossless.
    list.push_back({"photo-24mp.webp", Format::WebP, 6000, 4000});
    list.push_back({"photo-24mp-lossless.webp", Format::WebP, 6000, 4000});
    // Encoded by bench/picture-bench from the two PNGs below: HEICs of 512 x 512 tiles, as
    // phones write them (12 MP, 48 MP), AVIFs of one coded picture, 8 and 10 bits.
    list.push_back({"photo-12mp.heic", Format::Heif, 4032, 3024});
    list.push_back({"photo-48mp.heic", Format::Heif, 8064, 6048});
    list.push_back({"photo-12mp.avif", Format::Avif, 4032, 3024});
    list.push_back({"photo-12mp-10bit.avif", Format::Avif, 4032, 3024});
    list.push_back({"heif-source-12mp.png", Format::Png, 4032, 3024, 0, false, false, true});
    list.push_back({"heif-source-48mp.png", Format::Png, 8064, 6048, 0, false, false, true});
    // Two different photos of 50 MP as 24-bit PNGs (made by bench/read-ahead-bench from
    // the 32-bit sources written here), without grain: each takes longer to decode than
    // the show's 700 ms.
    list.push_back({"pair-source-a.png", Format::Png, 8640, 5760, 0, false, false, true, true});
    list.push_back({"pair-source-b.png", Format::Png, 8640, 5760, 0, false, false, true, true});
    list.push_back({"pair-source-c.png", Format::Png, 8640, 5760, 0, false, false, true, true});
    std::uint32_t seed = 17;
    for (Picture& p : list) p.seed = ++seed;
    return list;
}

// The pictures that are measured.
std::vector<Picture> Measured() {
    std::vector<Picture> list = Pictures();
    list.erase(std::remove_if(list.begin(), list.end(), [](const Picture& p) { return p.source || p.pair; }),
               list.end());
    return list;
}

// HEIC tiles (files of one coded picture each, row by row) as one grid picture.
int Grid(const std::vector<std::string>& args) {
    testsupport::HeifPicture grid;
    grid.columns = std::atoi(args[2].c_str());
    grid.gridWidth = std::atoi(args[3].c_str());
    grid.gridHeight = std::atoi(args[4].c_str());
    for (std::size_t i = 5; i < args.size(); ++i) {
        testsupport::CodedPicture tile;
        std::optional<testsupport::CodedPicture> alpha;
        if (!testsupport::ReadCodedPicture(testsupport::ReadBytes(args[i]), tile, alpha)) {
            std::fprintf(stderr, "picture_bench: %s is no HEIC of one picture\n", args[i].c_str());
            return 1;
        }
        grid.tiles.push_back(tile);
    }
    if (grid.columns <= 0 || grid.tiles.size() % static_cast<std::size_t>(grid.columns) != 0) return 2;
    return testsupport::WriteBytes(args[1], testsupport::WriteHeif(grid)) ? 0 : 1;
}

bool Exists(const std::string& path) {
    return GetFileAttributesW(win32::Widen(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Writes the pictures that are not there yet; false when one cannot be written.
bool MakePictures(const std::string& dir, const std::vector<Picture>& list) {
    CreateDirectoryW(win32::Widen(dir).c_str(), nullptr);
    for (const Picture& p : list) {
        const std::string path = dir + "\\" + p.name;
        if (Exists(path) || Outside(p.format)) continue;
        std::printf("writing %s (%dx%d)\n", path.c_str(), p.width, p.height);
        std::fflush(stdout);
        std::vector<std::uint32_t> pixels = PhotoLike(p.width, p.height, p.seed, !p.pair);
        bool ok;
        if (p.format == Format::Jpeg) {
            testsupport::JpegOptions options;
            options.progressive = p.progressive;
            options.fullChroma = p.fullChroma;
            const std::string jpeg = testsupport::EncodeJpeg(p.width, p.height, pixels, options);
            ok = !jpeg.empty() && testsupport::WriteBytes(path + ".part", jpeg);
        } else {
            if (p.format == Format::Gif) Quantise(pixels, p.width);
            ok = testsupport::WritePixels(path + ".part", WriterType(p.format), p.width, p.height, pixels);
        }
        // In one step, so that an interrupted run leaves no half-written picture.
        if (!ok || !MoveFileW(win32::Widen(path + ".part").c_str(), win32::Widen(path).c_str())) return false;
    }
    return true;
}

// ---- Decode and fit ------------------------------------------------------------------

// The show's fit rule in twips at 96 DPI, then the paint's rounding to pixels.
void Fit(int w, int h, int boxW, int boxH, int& fw, int& fh) {
    const float tpp = 15.0f;
    auto twips = [tpp](int pixels) { return static_cast<float>(pixels) * tpp; };
    const toolkit::FittedSize fit = toolkit::FitSize(twips(boxW), twips(boxH), twips(w), twips(h));
    fw = static_cast<int>(std::lround(static_cast<double>(fit.Width) / tpp));
    fh = static_cast<int>(std::lround(static_cast<double>(fit.Height) / tpp));
}

// Whole picture through WIC, then WIC's own scaler, then 32-bit pixels.
bool NaiveWic(const std::string& path, int w, int h, std::vector<std::uint32_t>& out) {
    using bench::ComPtr;
    ComPtr<IWICImagingFactory> factory;
    ComPtr<IWICBitmapDecoder> decoder;
    ComPtr<IWICBitmapFrameDecode> frame;
    ComPtr<IWICBitmapScaler> scaler;
    ComPtr<IWICFormatConverter> converter;
    out.assign(static_cast<std::size_t>(w) * h, 0);
    return SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                      factory.PutVoid())) &&
           SUCCEEDED(factory->CreateDecoderFromFilename(win32::Widen(path).c_str(), nullptr, GENERIC_READ,
                                                        WICDecodeMetadataCacheOnDemand, decoder.Put())) &&
           SUCCEEDED(decoder->GetFrame(0, frame.Put())) && SUCCEEDED(factory->CreateBitmapScaler(scaler.Put())) &&
           SUCCEEDED(scaler->Initialize(frame.Get(), static_cast<UINT>(w), static_cast<UINT>(h),
                                        WICBitmapInterpolationModeFant)) &&
           SUCCEEDED(factory->CreateFormatConverter(converter.Put())) &&
           SUCCEEDED(converter->Initialize(scaler.Get(), GUID_WICPixelFormat32bppBGR, WICBitmapDitherTypeNone, nullptr,
                                           0.0, WICBitmapPaletteTypeCustom)) &&
           SUCCEEDED(converter->CopyPixels(nullptr, static_cast<UINT>(w) * 4, static_cast<UINT>(out.size() * 4),
                                           reinterpret_cast<BYTE*>(out.data())));
}

SIZE_T WorkingSet(bool peak) {
    PROCESS_MEMORY_COUNTERS m{};
    m.cb = sizeof m;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &m, sizeof m)) return 0;
    return peak ? m.PeakWorkingSetSize : m.WorkingSetSize;
}

// The child's side: runs one method, writes "median_ms peak_increase_bytes decoded" to
// result (a refused picture is timed too: how long the refusal took).
int Measure(const std::string& method, const std::string& path, int w, int h, int runs, const std::string& result) {
    bench::ComApartment com;
    const toolkit::PictureSize size = win32::WinPictureSource().ReadSize(path);
    if (!size.Failure.empty()) return 1;
    const int imageW = size.Width, imageH = size.Height;
    const int denominator = media::JpegScaleDenominator(imageW, imageH, w, h);
    const SIZE_T before = WorkingSet(false);
    std::vector<double> times;
    bool decoded = true;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        bool ok;
        if (method == "ours") {
            std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h);
            ok = (testsupport::DecodeFile(path, media::PixelTarget{pixels.data(), w, h}) == media::Failure::None);
        } else if (method == "library") {
            std::vector<std::uint32_t> pixels;
            std::vector<std::uint8_t> rows;
            switch (FormatOf(path)) {
            case Format::Jpeg: ok = bench::TurboScaledDecode(path, denominator, rows); break;
            case Format::Png: ok = bench::SpngWholeDecode(path, w, h, pixels); break;
            case Format::WebP: ok = bench::WebPScaledDecode(path, w, h, pixels); break;
            case Format::Heif:
            case Format::Avif: ok = bench::HeifWholeDecode(path, w, h, pixels); break;
            case Format::Bmp: ok = bench::PlainBmpRead(path, w, h, pixels); break;
            default: ok = false;
            }
        } else {
            std::vector<std::uint32_t> pixels;
            ok = NaiveWic(path, w, h, pixels);
        }
        decoded = decoded && ok;
        times.push_back(Ms(Clock::now() - start));
    }
    std::sort(times.begin(), times.end());
    const SIZE_T peak = WorkingSet(true);
    const std::string text = std::to_string(times[times.size() / 2]) + " " +
                             std::to_string(peak > before ? peak - before : 0) + (decoded ? " 1\n" : " 0\n");
    if (!testsupport::WriteBytes(result, text)) return 1;
    return 0;
}

struct Measurement {
    bool ok = false;
    double ms = 0;
    double mb = 0;
};

// Runs this program (or `program`, another build of it) once more as `measure ...` and
// reads its result.
Measurement MeasureApart(const std::string& method, const std::string& path, int w, int h, int runs,
                         const std::string& program = {}) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    if (!program.empty()) wcsncpy(self, win32::Widen(program).c_str(), MAX_PATH - 1);
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::string result = win32::Narrow(temp) + "picture-bench-" + std::to_string(GetCurrentProcessId()) + ".txt";
    DeleteFileW(win32::Widen(result).c_str());
    std::wstring command = L"\"" + std::wstring(self) + L"\" measure " + win32::Widen(method) + L" \"" +
                           win32::Widen(path) + L"\" " + std::to_wstring(w) + L" " + std::to_wstring(h) + L" " +
                           std::to_wstring(runs) + L" \"" + win32::Widen(result) + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    Measurement m;
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return m;
    win32::ScopedHandle process(pi.hProcess), thread(pi.hThread);
    WaitForSingleObject(pi.hProcess, INFINITE);
    std::istringstream in(testsupport::ReadBytes(result));
    double bytes = 0;
    int decoded = 0;
    if (in >> m.ms >> bytes >> decoded && decoded) {
        m.ok = true;
        m.mb = bytes / (1024.0 * 1024.0);
    }
    DeleteFileW(win32::Widen(result).c_str());
    return m;
}

std::string Cell(const Measurement& m) {
    if (!m.ok) return "failed";
    char text[48];
    std::snprintf(text, sizeof text, "%7.1f ms %5.1f MB", m.ms, m.mb);
    return text;
}

int Decode(const std::string& dir, int runs, const std::string& only, const std::string& before) {
    std::vector<Picture> list = Measured();
    if (!only.empty())
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](const Picture& p) { return p.name.find(only) == std::string::npos; }),
                   list.end());
    if (!MakePictures(dir, list)) {
        std::fprintf(stderr, "picture_bench: cannot write the pictures into %s\n", dir.c_str());
        return 1;
    }
    std::printf("decode and fit, median of %d runs each, peak = working set over the process's before it\n", runs);
    std::printf("%-26s %5s %7s %-10s %-10s %-20s %-20s %-20s %-20s %8s %8s %8s\n", "picture", "MP", "file MB", "box",
                "fitted", "ours", "before", "library's own", "naive WIC + scaler", "ours/bef", "ours/lib", "WIC/ours");
    const int boxes[][2] = {{1920, 1080}, {1280, 1024}};
    for (const Picture& p : list) {
        const std::string path = dir + "\\" + p.name;
        if (!Exists(path)) {
            std::printf("%-26s not there (bench/picture-bench makes it)\n", p.name.c_str());
            continue;
        }
        const double fileMb = static_cast<double>(testsupport::ReadBytes(path).size()) / (1024.0 * 1024.0);
        for (const auto& box : boxes) {
            int w = 0, h = 0;
            Fit(p.width, p.height, box[0], box[1], w, h);
            const Measurement ours = MeasureApart("ours", path, w, h, runs);
            const Measurement library = p.format != Format::Gif ? MeasureApart("library", path, w, h, runs) : Measurement{};
            const Measurement wic = MeasureApart("wic", path, w, h, runs);
            const Measurement earlier = before.empty() ? Measurement{} : MeasureApart("ours", path, w, h, runs, before);
            char boxText[16], fitText[16], vsBefore[16] = "-", vsLibrary[16] = "-", vsWic[16] = "-";
            if (ours.ok && earlier.ok) std::snprintf(vsBefore, sizeof vsBefore, "%.2f", ours.ms / earlier.ms);
            std::snprintf(boxText, sizeof boxText, "%dx%d", box[0], box[1]);
            std::snprintf(fitText, sizeof fitText, "%dx%d", w, h);
            if (ours.ok && library.ok) std::snprintf(vsLibrary, sizeof vsLibrary, "%.2f", ours.ms / library.ms);
            if (ours.ok && wic.ok) std::snprintf(vsWic, sizeof vsWic, "%.2f", wic.ms / ours.ms);
            std::printf("%-26s %5.1f %7.1f %-10s %-10s %-20s %-20s %-20s %-20s %8s %8s %8s\n", p.name.c_str(),
                        static_cast<double>(p.width) * p.height / 1e6, fileMb, boxText, fitText, Cell(ours).c_str(),
                        before.empty() ? "-" : Cell(earlier).c_str(), p.format != Format::Gif ? Cell(library).c_str() : "-",
                        Cell(wic).c_str(), vsBefore, vsLibrary, vsWic);
            std::fflush(stdout);
        }
    }
    return 0;
}

// ---- The real show -------------------------------------------------------------------

std::string SettingsText(const std::vector<std::string>& paths, int durationMs) {
    std::string text = "0010\r\n" + std::to_string(paths.size()) + "\r\n";
    for (const std::string& p : paths) text += p + "\r\n";
    return text + "0\r\n" + std::to_string(durationMs) + "\r\nTrue\r\nTrue\r\nTrue\r\n";
}

struct Usage {
    SIZE_T peakWorkingSet = 0, privateBytes = 0;
    DWORD handles = 0;
    double cpuMs = 0;
};

Usage Sample(HANDLE process) {
    Usage u;
    PROCESS_MEMORY_COUNTERS_EX m{};
    m.cb = sizeof m;
    if (GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&m), sizeof m)) {
        u.peakWorkingSet = m.PeakWorkingSetSize;
        u.privateBytes = m.PrivateUsage ? m.PrivateUsage : m.PagefileUsage;
    }
    GetProcessHandleCount(process, &u.handles);
    FILETIME created, exited, kernel, user;
    if (GetProcessTimes(process, &created, &exited, &kernel, &user)) {
        auto ticks = [](const FILETIME& t) { return (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
        u.cpuMs = static_cast<double>(ticks(kernel) + ticks(user)) / 10000.0;
    }
    return u;
}

std::vector<std::string> LogLines(const std::string& path) {
    std::vector<std::string> lines;
    std::istringstream in(testsupport::ReadBytes(path));
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("picture ", 0) == 0) lines.push_back(line);
    }
    return lines;
}

// Starts Lumora in a directory of its own over paths at durationMs, logging to log.
std::unique_ptr<driver::Program> StartShow(const driver::TempDirectory& dir, const std::string& lumora,
                                           const std::vector<std::string>& paths, int durationMs,
                                           const std::string& log) {
    const std::string scr = driver::CopyInto(lumora, dir.Path());
    if (scr.empty() || !testsupport::WriteBytes(dir.File(settings::FileName), SettingsText(paths, durationMs))) return nullptr;
    SetEnvironmentVariableW(L"LUMORA_TIMING_LOG", win32::Widen(log).c_str());
    auto program = std::make_unique<driver::Program>(scr, "/S", dir.Path());
    SetEnvironmentVariableW(L"LUMORA_TIMING_LOG", nullptr);
    if (!program->Started() || !program->WaitForWindow(std::chrono::seconds(20))) return nullptr;
    return program;
}

// The show's peak working set over the HEIC photos alone, then the AVIF ones, a round and a
// half each (one shown and one prepared), by each build in turn.
void HeifPeaks(const std::string& dir, const std::vector<Picture>& list,
               const std::vector<std::pair<const char*, std::string>>& builds) {
    for (const Format format : {Format::Heif, Format::Avif}) {
        std::vector<std::string> photos;
        for (const Picture& p : list)
            if (p.format == format) photos.push_back(dir + "\\" + p.name);
        for (const auto& build : builds) {
            if (build.second.empty()) continue;
            driver::TempDirectory run("picture-bench-heif");
            auto shown = StartShow(run, build.second, photos, 700, run.File("timing.log"));
            if (!shown) continue;
            driver::WaitUntil([&] { return LogLines(run.File("timing.log")).size() >= 6 || !shown->Running(); },
                              std::chrono::seconds(30));
            HANDLE h = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, shown->Id());
            std::printf("peak working set showing the %s photos, %s: %.1f MB\n", format == Format::Heif ? "HEIC" : "AVIF",
                        build.first, static_cast<double>(Sample(h).peakWorkingSet) / 1048576.0);
            std::fflush(stdout);
            CloseHandle(h);
            shown->Kill();
        }
    }
}

int Show(const std::string& dir, const std::string& lumora, const std::string& before, int rounds, int soakTicks) {
    const std::vector<Picture> list = Measured();
    if (!MakePictures(dir, list)) return 1;
    std::vector<std::string> paths;
    for (const Picture& p : list) paths.push_back(dir + "\\" + p.name);
    const driver::Rect screen = driver::ScreenRect();
    std::printf("show at 700 ms a picture on a %dx%d screen, %d rounds of %zu pictures\n", screen.Width(),
                screen.Height(), rounds, paths.size());

    driver::TempDirectory run("picture-bench-show");
    const std::string log = run.File("timing.log");
    auto program = StartShow(run, lumora, paths, 700, log);
    if (!program) {
        std::fprintf(stderr, "picture_bench: Lumora did not start\n");
        return 1;
    }
    const std::size_t wanted = paths.size() * static_cast<std::size_t>(rounds) + 1;
    driver::WaitUntil([&] { return LogLines(log).size() >= wanted || !program->Running(); },
                      std::chrono::seconds(10 + 3 * static_cast<int>(wanted)));
    const Usage usage = Sample(OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, program->Id()));
    program->Kill();

    // The first picture is the load's; every later one came with a tick.
    const std::vector<std::string> lines = LogLines(log);
    std::map<std::string, std::vector<std::string>> byPicture;
    std::printf("%-26s %s\n", "picture", "tick to paint, how, decode time (each round)");
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const std::size_t colon = line.find(": ");
        const std::string name = line.substr(line.find_last_of('\\') + 1);
        byPicture[name].push_back(line.substr(8, colon - 8));
    }
    for (const Picture& p : list) {
        std::printf("%-26s", p.name.c_str());
        for (const std::string& s : byPicture[p.name]) std::printf("  [%s]", s.c_str());
        std::printf("\n");
    }
    std::printf("peak working set over the whole list %.1f MB\n", static_cast<double>(usage.peakWorkingSet) / 1048576.0);

    // The 24 and 50 MP photos alone, a round and a half: the peak with one shown and one
    // prepared.
    std::vector<std::string> large;
    for (const Picture& p : list)
        if (p.format == Format::Jpeg && !p.progressive && p.width * static_cast<double>(p.height) >= 20e6)
            large.push_back(dir + "\\" + p.name);
    {
        driver::TempDirectory photos("picture-bench-large");
        auto shown = StartShow(photos, lumora, large, 700, photos.File("timing.log"));
        if (shown) {
            driver::WaitUntil([&] { return LogLines(photos.File("timing.log")).size() >= 6 || !shown->Running(); },
                              std::chrono::seconds(30));
            HANDLE h = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, shown->Id());
            std::printf("peak working set showing the 24 and 50 MP photos %.1f MB\n",
                        static_cast<double>(Sample(h).peakWorkingSet) / 1048576.0);
            CloseHandle(h);
            shown->Kill();
        }
    }

    // The progressive photos alone, a round and a half, by this build and (with --before)
    // another build of the program, one after the other: the peak with one shown and one
    // prepared, and each picture's decode time on the picture worker.
    std::vector<std::string> progressive;
    for (const Picture& p : list)
        if (p.progressive) progressive.push_back(dir + "\\" + p.name);
    const std::pair<const char*, std::string> builds[] = {{"this build", lumora}, {"before", before}};
    for (const auto& build : builds) {
        if (build.second.empty()) continue;
        driver::TempDirectory photos("picture-bench-progressive");
        const std::string timing = photos.File("timing.log");
        auto shown = StartShow(photos, build.second, progressive, 700, timing);
        if (!shown) continue;
        const std::size_t wanted = progressive.size() * 3 / 2 + 1;
        driver::WaitUntil([&] { return LogLines(timing).size() >= wanted || !shown->Running(); },
                          std::chrono::seconds(60));
        HANDLE h = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, shown->Id());
        std::printf("peak working set showing the progressive photos, %s: %.1f MB\n", build.first,
                    static_cast<double>(Sample(h).peakWorkingSet) / 1048576.0);
        CloseHandle(h);
        shown->Kill();
        for (const std::string& line : LogLines(timing)) std::printf("  %s\n", line.substr(8).c_str());
    }

    // The HEIC photos alone, then the AVIF ones, a round and a half each: the peak with
    // one shown and one prepared.
    HeifPeaks(dir, list, {{"this build", lumora}});

    // Nothing to prepare: one small picture shown over and over, already decoded.
    {
        driver::TempDirectory idle("picture-bench-idle");
        const std::string one = idle.File("one.jpg");
        testsupport::WriteBytes(one, testsupport::EncodeJpeg(800, 600, PhotoLike(800, 600, 3)));
        auto quiet = StartShow(idle, lumora, {one}, 700, idle.File("timing.log"));
        if (quiet) {
            std::this_thread::sleep_for(std::chrono::seconds(2));
            HANDLE h = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, quiet->Id());
            const Usage a = Sample(h);
            std::this_thread::sleep_for(std::chrono::seconds(10));
            const Usage b = Sample(h);
            CloseHandle(h);
            std::printf("CPU over 10 s of ticks with nothing to prepare: %.0f ms\n", b.cpuMs - a.cpuMs);
            quiet->Kill();
        }
    }

    // Ticks faster than the photos decode, so most decodes are cancelled: the least
    // private memory of ten samples early and late (a sample may meet a decode).
    if (soakTicks > 0) {
        driver::TempDirectory soak("picture-bench-soak");
        auto long_run = StartShow(soak, lumora, large, 50, soak.File("timing.log"));
        if (long_run) {
            HANDLE h = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, long_run->Id());
            auto least = [h] {
                SIZE_T low = ~SIZE_T{0};
                for (int i = 0; i < 10; ++i) {
                    low = std::min(low, Sample(h).privateBytes);
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                }
                return static_cast<double>(low) / 1048576.0;
            };
            std::this_thread::sleep_for(std::chrono::seconds(3));
            const double early = least();
            std::this_thread::sleep_for(std::chrono::milliseconds(50 * soakTicks));
            const double late = least();
            CloseHandle(h);
            std::printf("%d ticks at 50 ms over the 24 and 50 MP photos: private memory %.1f -> %.1f MB, "
                        "%zu pictures painted\n",
                        soakTicks, early, late, LogLines(soak.File("timing.log")).size());
            long_run->Kill();
        }
    }
    return 0;
}

// ---- Reading ahead ---------------------------------------------------------------------

// A list of 50 MP PNGs in turn at 700 ms, shown by this build
// and (with before) another build's Lumora.scr, one after the other: each picture's tick
// to paint and whether it was prepared at its tick, its decode time on the picture
// worker, and the peak working set.
int PairShow(const std::vector<std::string>& paths, const std::string& lumora, const std::string& before,
             int pictures) {
    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    const driver::Rect screen = driver::ScreenRect();
    std::printf("%zu different 50 MP PNGs in turn at 700 ms a picture on a %dx%d screen, %u processors, %d pictures "
                "after the first\n",
                paths.size(), screen.Width(), screen.Height(), static_cast<unsigned>(system.dwNumberOfProcessors),
                pictures);
    const std::pair<const char*, std::string> builds[] = {{"this build", lumora}, {"before", before}};
    for (const auto& build : builds) {
        if (build.second.empty()) continue;
        driver::TempDirectory run("picture-bench-pair");
        const std::string log = run.File("timing.log");
        auto shown = StartShow(run, build.second, paths, 700, log);
        if (!shown) {
            std::fprintf(stderr, "picture_bench: %s did not start\n", build.second.c_str());
            continue;
        }
        const std::size_t wanted = static_cast<std::size_t>(pictures) + 1;
        driver::WaitUntil([&] { return LogLines(log).size() >= wanted || !shown->Running(); },
                          std::chrono::seconds(10 + 2 * pictures));
        HANDLE h = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, shown->Id());
        const Usage usage = Sample(h);
        CloseHandle(h);
        shown->Kill();
        // The first picture is the load's; every later one came with a tick.
        const std::vector<std::string> lines = LogLines(log);
        int prepared = 0, waited = 0;
        std::vector<double> late, decodes;
        for (std::size_t i = 1; i < lines.size() && i < wanted; ++i) {
            const std::string& line = lines[i];
            prepared += line.find(" prepared ") != std::string::npos;
            waited += line.find(" waited ") != std::string::npos;
            late.push_back(std::atof(line.c_str() + 8));
            const std::size_t decode = line.find("decode ");
            if (decode != std::string::npos) decodes.push_back(std::atof(line.c_str() + decode + 7));
        }
        std::sort(late.begin(), late.end());
        std::sort(decodes.begin(), decodes.end());
        std::printf("  %-11s %2d prepared, %2d waited of %zu; tick to paint median %.1f ms, at most %.1f ms; "
                    "decodes %.0f to %.0f ms; peak working set %.1f MB\n",
                    build.first, prepared, waited, late.size(), late.empty() ? 0.0 : late[late.size() / 2],
                    late.empty() ? 0.0 : late.back(), decodes.empty() ? 0.0 : decodes.front(),
                    decodes.empty() ? 0.0 : decodes.back(), static_cast<double>(usage.peakWorkingSet) / 1048576.0);
        std::fflush(stdout);
    }
    return 0;
}

// The pair of 50 MP PNGs, then the three.
int Pair(const std::string& dir, const std::string& lumora, const std::string& before, int pictures) {
    const std::vector<std::string> all = {dir + "\\photo-50mp-a.png", dir + "\\photo-50mp-b.png",
                                          dir + "\\photo-50mp-c.png"};
    for (const std::string& path : all)
        if (!Exists(path)) {
            std::fprintf(stderr, "picture_bench: no %s (bench/read-ahead-bench makes it)\n", path.c_str());
            return 1;
        }
    for (const std::size_t count : {std::size_t{2}, std::size_t{3}}) {
        const std::vector<std::string> paths(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(count));
        if (PairShow(paths, lumora, before, pictures) != 0) return 1;
    }
    return 0;
}

// ---- A GIF of many frames -------------------------------------------------------------

// Four coloured quadrants first, then frames of one colour, as long animations often are:
// about 1.9 KB a frame, as in the file the show was measured with.
bool MakeManyFrames(const std::string& path, int frames) {
    if (Exists(path)) return true;
    const int size = 1000;
    testsupport::GifPicture gif;
    gif.width = gif.height = size;
    gif.palette = {0xD04020, 0x20A040, 0x2040D0, 0xF0F0F0};
    testsupport::GifImage first;
    first.width = first.height = size;
    first.indices.resize(static_cast<std::size_t>(size) * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            first.indices[static_cast<std::size_t>(y) * size + x] = static_cast<std::uint8_t>((y >= size / 2) * 2 + (x >= size / 2));
    testsupport::GifImage next = first;
    next.indices.assign(next.indices.size(), 3);
    gif.images = {first, next};
    gif.repeatLast = frames - 2;
    const std::string bytes = testsupport::EncodeGif(gif);
    return !bytes.empty() && testsupport::WriteBytes(path + ".part", bytes) &&
           MoveFileW(win32::Widen(path + ".part").c_str(), win32::Widen(path).c_str());
}

int Frames(const std::string& dir, const std::string& lumora, const std::vector<int>& counts) {
    CreateDirectoryW(win32::Widen(dir).c_str(), nullptr);
    std::printf("a GIF of many 1000x1000 frames shown alone at 700 ms; a key typed 1 s after the window appears\n");
    std::printf("%8s %8s %22s %18s\n", "frames", "file MB", "key to program's end", "peak working set");
    for (int count : counts) {
        const std::string path = dir + "\\frames-" + std::to_string(count) + ".gif";
        if (!MakeManyFrames(path, count)) {
            std::fprintf(stderr, "picture_bench: cannot write %s\n", path.c_str());
            return 1;
        }
        driver::TempDirectory run("picture-bench-frames");
        auto program = StartShow(run, lumora, {path}, 700, run.File("timing.log"));
        if (!program) {
            std::fprintf(stderr, "picture_bench: Lumora did not start\n");
            return 1;
        }
        win32::ScopedHandle process(OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, program->Id()));
        SIZE_T peak = 0;
        auto sample = [&] { peak = std::max(peak, Sample(process.Get()).peakWorkingSet); };
        const auto started = Clock::now();
        while (Clock::now() - started < std::chrono::seconds(1)) {
            sample();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        HWND window = program->WaitForWindow(std::chrono::seconds(5));
        driver::Activate(window);
        const auto typed = Clock::now();
        driver::PressKey(VK_SPACE);
        while (program->Running() && Clock::now() - typed < std::chrono::seconds(300)) {
            sample();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        const double waited = Ms(Clock::now() - typed);
        const bool ended = !program->Running();
        program->Kill();
        char after[32];
        std::snprintf(after, sizeof after, ended ? "%.0f ms" : "> %.0f ms", waited);
        std::printf("%8d %8.1f %22s %15.1f MB\n", count,
                    static_cast<double>(testsupport::ReadBytes(path).size()) / 1048576.0, after,
                    static_cast<double>(peak) / 1048576.0);
        std::fflush(stdout);
    }
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.push_back(win32::Narrow(argv[i], static_cast<int>(std::wcslen(argv[i]))));
    if (args.size() == 7 && args[0] == "measure")
        return Measure(args[1], args[2], std::atoi(args[3].c_str()), std::atoi(args[4].c_str()),
                       std::atoi(args[5].c_str()), args[6]);

    std::string dir = toolkit::JoinPath(win32::ProgramDirectory(), "bench-pictures");
    std::string lumora = driver::LumoraPath(), before, beforeBench, only;
    int runs = 5, rounds = 2, soak = 0, pairPictures = 20;
    std::vector<int> frames = {5000, 500};
    for (std::size_t i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == "--runs") runs = std::max(1, std::atoi(args[i + 1].c_str()));
        else if (args[i] == "--rounds") rounds = std::max(1, std::atoi(args[i + 1].c_str()));
        else if (args[i] == "--soak") soak = std::max(0, std::atoi(args[i + 1].c_str()));
        else if (args[i] == "--frames") frames = {std::max(2, std::atoi(args[i + 1].c_str()))};
        else if (args[i] == "--pictures") pairPictures = std::max(1, std::atoi(args[i + 1].c_str()));
        else if (args[i] == "--dir") dir = args[i + 1];
        else if (args[i] == "--only") only = args[i + 1];
        else if (args[i] == "--lumora") lumora = args[i + 1];
        else if (args[i] == "--before") before = args[i + 1];
        else if (args[i] == "--before-bench") beforeBench = args[i + 1];
    }
    if (args.size() >= 6 && args[0] == "grid") return Grid(args);
    if (!args.empty() && (args[0] == "pictures" || args[0] == "pair-sources")) {
        // The pair's sources only when asked for.
        std::vector<Picture> list = Pictures();
        const bool pair = args[0] == "pair-sources";
        list.erase(std::remove_if(list.begin(), list.end(), [&](const Picture& p) { return p.pair != pair; }),
                   list.end());
        return MakePictures(dir, list) ? 0 : 1;
    }
    if (!args.empty() && args[0] == "decode") return Decode(dir, runs, only, beforeBench);
    if (!args.empty() && args[0] == "show") return Show(dir, lumora, before, rounds, soak);
    if (!args.empty() && args[0] == "heif-peaks") {
        for (int i = 0; i < rounds; ++i) HeifPeaks(dir, Measured(), {{"this build", lumora}, {"before", before}});
        return 0;
    }
    if (!args.empty() && args[0] == "frames") return Frames(dir, lumora, frames);
    if (!args.empty() && args[0] == "pair") return Pair(dir, lumora, before, pairPictures);
    std::fprintf(stderr, "usage: picture_bench pictures [--dir D]\n"
                         "       picture_bench grid OUT COLUMNS WIDTH HEIGHT TILE...\n"
                         "       picture_bench decode [--runs N] [--dir D] [--only TEXT] [--before-bench PATH]\n"
                         "       picture_bench show [--rounds N] [--soak TICKS] [--dir D] [--lumora PATH] [--before PATH]\n"
                         "       picture_bench heif-peaks [--rounds N] [--dir D] [--lumora PATH] [--before PATH]\n"
                         "       picture_bench frames [--frames N] [--dir D] [--lumora PATH]\n"
                         "       picture_bench pair-sources [--dir D]\n"
                         "       picture_bench pair [--pictures N] [--dir D] [--lumora PATH] [--before PATH]\n");
    return 2;
}
