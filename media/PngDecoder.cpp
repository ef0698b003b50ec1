// PNG decoding with libspng's progressive calls: the chunks before the image data are
// read first (their sizes limited), then one scanline at a time, converted to RGBA8 with
// the palette and transparency applied, put over black and handed to the scaler. An
// interlaced picture comes as its seven passes; each pass's pixels go straight to their
// place in the scaler's sums, so a row is complete once its last pass has come.
#include "media/PngDecoder.h"

#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include <spng.h>

#include "media/BoxScaler.h"

namespace media {

namespace {

constexpr std::size_t kMaxTextBytes = 1u << 20;
constexpr std::size_t kMaxAncillaryBytes = 4u << 20;

// Adam7: where each pass starts and how far apart its pixels lie.
constexpr int kPassX0[7] = {0, 4, 0, 2, 0, 1, 0};
constexpr int kPassDx[7] = {8, 8, 4, 4, 2, 2, 1};
constexpr int kPassY0[7] = {0, 0, 4, 0, 2, 0, 1};
constexpr int kPassDy[7] = {8, 8, 8, 4, 4, 2, 2};

int PassWidth(int pass, int width) {
    return width > kPassX0[pass] ? (width - kPassX0[pass] + kPassDx[pass] - 1) / kPassDx[pass] : 0;
}
int PassHeight(int pass, int height) {
    return height > kPassY0[pass] ? (height - kPassY0[pass] + kPassDy[pass] - 1) / kPassDy[pass] : 0;
}

std::uint32_t Be32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// What decoding the scanlines costs, as the limits count it: their bytes, and a fixed
// cost a row.
std::uint64_t ScanlineCost(std::uint64_t width, std::uint64_t height, int channels, int depth, bool interlaced) {
    auto rows = [&](std::uint64_t w, std::uint64_t h) {
        if (w == 0 || h == 0) return std::uint64_t{0};
        return h * (1 + (w * static_cast<std::uint64_t>(channels) * static_cast<std::uint64_t>(depth) + 7) / 8 +
                    kPngRowCost);
    };
    if (!interlaced) return rows(width, height);
    std::uint64_t cost = 0;
    for (int pass = 0; pass < 7; ++pass)
        cost += rows(static_cast<std::uint64_t>(PassWidth(pass, static_cast<int>(width))),
                     static_cast<std::uint64_t>(PassHeight(pass, static_cast<int>(height))));
    return cost;
}

int Channels(int colourType) {
    switch (colourType) {
    case 0: return 1;  // grey
    case 2: return 3;  // RGB
    case 3: return 1;  // palette
    case 4: return 2;  // grey and alpha
    case 6: return 4;  // RGBA
    default: return 0;
    }
}

struct Input {
    ByteReader* reader;
    DecodeCounters* counters;
};

int Read(spng_ctx*, void* user, void* dest, std::size_t length) {
    auto* input = static_cast<Input*>(user);
    const std::size_t n = input->reader->Read(dest, length);
    input->counters->bytesRead += n;
    if (n == length) return 0;
    return input->reader->Failed() ? SPNG_IO_ERROR : SPNG_IO_EOF;
}

struct ContextFree {
    void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};

// RGBA8 to B,G,R,X over black.
void OverBlack(const std::uint8_t* rgba, std::uint8_t* bgrx, int count) {
    for (int i = 0; i < count; ++i, rgba += 4, bgrx += 4) {
        const unsigned a = rgba[3];
        if (a == 255) {
            bgrx[0] = rgba[2];
            bgrx[1] = rgba[1];
            bgrx[2] = rgba[0];
        } else {
            bgrx[0] = static_cast<std::uint8_t>((rgba[2] * a + 127) / 255);
            bgrx[1] = static_cast<std::uint8_t>((rgba[1] * a + 127) / 255);
            bgrx[2] = static_cast<std::uint8_t>((rgba[0] * a + 127) / 255);
        }
        bgrx[3] = 0;
    }
}

Failure Decode(ByteSource& source, const PictureHeader& header, const PixelTarget& target, DecodeControl& control) {
    ByteReader reader(source);
    Input input{&reader, &control.counters};
    std::unique_ptr<spng_ctx, ContextFree> ctx(spng_ctx_new(0));
    if (!ctx) return Failure::TooLarge;
    spng_set_png_stream(ctx.get(), Read, &input);
    spng_set_chunk_limits(ctx.get(), kMaxTextBytes, kMaxAncillaryBytes);
    // A damaged ancillary chunk is passed over, as browsers do; a damaged critical one is
    // damage.
    spng_set_crc_action(ctx.get(), SPNG_CRC_ERROR, SPNG_CRC_DISCARD);
    auto damaged = [&reader] { return reader.Failed() ? Failure::CannotRead : Failure::Damaged; };

    spng_ihdr ihdr{};
    if (spng_get_ihdr(ctx.get(), &ihdr) != 0) return damaged();
    const int width = static_cast<int>(ihdr.width), height = static_cast<int>(ihdr.height);
    if (width != header.width || height != header.height) return Failure::Damaged;

    // Gamma as browsers apply it: a picture that says it is sRGB, or carries a colour
    // profile, is shown as stored; otherwise its gAMA chunk, when it has one, is
    // corrected for a display of gamma 2.2, unless that would change values by less
    // than libpng's threshold of 5% (most files say 1/2.2, which is the display's own).
    int flags = SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE;
    std::uint8_t intent = 0;
    spng_iccp iccp{};
    double gamma = 0;
    const bool srgb = spng_get_srgb(ctx.get(), &intent) == 0;
    const bool profile = spng_get_iccp(ctx.get(), &iccp) == 0;
    if (!srgb && !profile && spng_get_gama(ctx.get(), &gamma) == 0 && std::fabs(gamma * 2.2 - 1) >= 0.05)
        flags |= SPNG_DECODE_GAMMA;
    if (spng_decode_image(ctx.get(), nullptr, 0, SPNG_FMT_RGBA8, flags) != 0) return damaged();

    const bool interlaced = ihdr.interlace_method != 0;
    BoxScaler scaler(width, height, target.pixels, target.width, target.height, 1,
                     interlaced ? BoxScaler::RowOrder::Any : BoxScaler::RowOrder::TopDown);
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * 4), bgrx(rgba.size());
    int rowsRead = 0;
    for (;;) {
        if (control.Cancelled()) return Failure::Cancelled;
        spng_row_info row{};
        if (spng_get_row_info(ctx.get(), &row) != 0) break;
        const int result = spng_decode_scanline(ctx.get(), rgba.data(), rgba.size());
        if (result != 0 && result != SPNG_EOI) break;  // damaged or cut short here
        ++rowsRead;
        ++control.counters.rowsDecoded;
        if (interlaced) {
            const int pass = row.pass >= 0 && row.pass < 7 ? row.pass : 6;
            const int count = PassWidth(pass, width);
            OverBlack(rgba.data(), bgrx.data(), count);
            scaler.PushPixelsAt(static_cast<int>(row.row_num), kPassX0[pass], kPassDx[pass], count, bgrx.data());
        } else {
            OverBlack(rgba.data(), bgrx.data(), width);
            scaler.PushRowAt(static_cast<int>(row.row_num), bgrx.data());
        }
        if (result == SPNG_EOI) break;
    }
    if (rowsRead == 0) return damaged();
    // What a damaged or short file did not give is black.
    scaler.FinishWithBlack();
    control.counters.workingBytes = rgba.size() + bgrx.size() + scaler.WorkingBytes();
    return Failure::None;
}

}  // namespace

Failure CheckPngSize(ByteSource& source, PictureHeader& header) {
    // Signature, then IHDR: length, "IHDR", width, height, depth, colour type,
    // compression, filter and interlace methods.
    std::uint8_t b[29];
    std::size_t n = 0;
    if (!source.ReadAt(0, b, sizeof b, n)) return Failure::CannotRead;
    if (n < sizeof b) return Failure::Damaged;
    const int depth = b[24], channels = Channels(b[25]);
    if (channels == 0 || (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16)) return Failure::Damaged;
    const std::uint64_t width = Be32(b + 16), height = Be32(b + 20);
    const std::uint64_t rowBytes = (width * static_cast<std::uint64_t>(channels * depth) + 7) / 8;
    if (rowBytes > kPngMaxRowBytes || width * 4 > kPngMaxRowBytes ||
        ScanlineCost(width, height, channels, depth, b[28] != 0) > kPngMaxScanlineBytes)
        return Failure::TooLarge;
    header.frameWidth = header.width;
    header.frameHeight = header.height;
    return Failure::None;
}

Failure DecodePng(ByteSource& source, const PictureHeader& header, const PixelTarget& target, DecodeControl& control) {
    try {
        return Decode(source, header, target, control);
    } catch (const std::bad_alloc&) {
        return Failure::TooLarge;
    }
}

}  // namespace media
