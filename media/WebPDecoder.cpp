// WebP decoding with libwebp's incremental decoder, which writes premultiplied B,G,R,A
// (the colour over black already) into the target through its own area-averaging
// scaler, reading the bytes in place as they come. The RIFF chunks are walked here only
// to find an animation's first frame (its bytes are fed alone, and it is drawn at its
// place on the canvas, the rest black) and the colour profile.
#include "media/WebPDecoder.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <webp/decode.h>

namespace media {

namespace {

// The bytes read between two looks at the cancel flag: some 50 ms of decoding for a
// photo. Each time libwebp runs out of bytes it goes back to the start of the row it was
// in, so smaller pieces cost more (64 KB: 1.5 times as long for a 24 MP lossless file).
constexpr std::size_t kFeedBytes = 1024 * 1024;

std::uint32_t Le24(const std::uint8_t* p) { return p[0] | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16); }
std::uint32_t Le32(const std::uint8_t* p) { return Le24(p) | (std::uint32_t{p[3]} << 24); }

// The file as far as its container says it reaches (the RIFF size after the first 8
// bytes), and no further than the source.
std::uint64_t FileEnd(const ByteSource& source, const std::uint8_t* head, std::size_t n) {
    return n >= 12 ? std::min<std::uint64_t>(source.Size(), 8 + std::uint64_t{Le32(head + 4)}) : source.Size();
}

// The bytes a frame's bitstream occupies and where it lies on the canvas.
struct Frame {
    std::uint64_t begin = 0, end = 0;
    int left = 0, top = 0, width = 0, height = 0;
};

// An animation's first frame: the first ANMF chunk after the VP8X chunk. False when the
// file has none that fits its canvas.
bool FirstAnimationFrame(ByteSource& source, int canvasWidth, int canvasHeight, Frame& frame) {
    std::uint64_t at = 12;
    const std::uint64_t size = source.Size();
    // A file of many small chunks before its frame costs a read each: bounded.
    for (int chunks = 0; chunks < 4096 && at + 8 <= size; ++chunks) {
        std::uint8_t head[24];
        std::size_t n = 0;
        if (!source.ReadAt(at, head, sizeof head, n) || n < 8) return false;
        const std::uint64_t length = Le32(head + 4);
        const std::uint64_t data = at + 8;
        if (std::equal(head, head + 4, "ANMF")) {
            if (n < 24 || length < 16) return false;
            frame.left = static_cast<int>(Le24(head + 8)) * 2;
            frame.top = static_cast<int>(Le24(head + 11)) * 2;
            frame.width = static_cast<int>(Le24(head + 14)) + 1;
            frame.height = static_cast<int>(Le24(head + 17)) + 1;
            frame.begin = data + 16;
            frame.end = std::min(data + length, size);
            return frame.left + frame.width <= canvasWidth && frame.top + frame.height <= canvasHeight &&
                   frame.begin < frame.end;
        }
        at = data + length + (length & 1);
    }
    return false;
}

// The colour profile of an extended file whose VP8X chunk says it has one: the ICCP chunk
// among those before the picture's own, within kMaxProfileBytes. False on a read error.
bool ReadProfile(ByteSource& source, const std::uint8_t* head, std::size_t n, PictureColours& colours) {
    if (n < 21 || !std::equal(head + 12, head + 16, "VP8X") || (head[20] & 0x20) == 0) return true;
    std::uint64_t at = 20 + std::uint64_t{Le32(head + 16)};
    const std::uint64_t size = source.Size();
    for (int chunks = 0; chunks < 4096 && at + 8 <= size; ++chunks) {
        std::uint8_t chunk[8];
        std::size_t got = 0;
        if (!source.ReadAt(at, chunk, sizeof chunk, got)) return false;
        if (got < 8) break;
        const std::uint64_t length = Le32(chunk + 4);
        if (std::equal(chunk, chunk + 4, "ICCP")) {
            if (length > kMaxProfileBytes) {
                colours.SetUnusable(unusable::TooLarge);
                return true;
            }
            std::vector<std::uint8_t> profile(static_cast<std::size_t>(length));
            if (!source.ReadAt(at + 8, profile.data(), profile.size(), got)) return false;
            if (got < profile.size()) break;
            colours.SetIcc(std::move(profile));
            return true;
        }
        if (std::equal(chunk, chunk + 4, "VP8 ") || std::equal(chunk, chunk + 4, "VP8L") ||
            std::equal(chunk, chunk + 4, "ALPH") || std::equal(chunk, chunk + 4, "ANMF"))
            break;
        at += 8 + length + (length & 1);
    }
    colours.SetUnusable(unusable::Damaged);  // said to be there, and not found whole
    return true;
}

struct IdecDelete {
    void operator()(WebPIDecoder* idec) const { WebPIDelete(idec); }
};

// Decodes the bitstream in [begin, end) of source, scaled to width x height, into the
// target from (left, top) on. rows tells how many rows of it were written.
Failure DecodeInto(ByteSource& source, std::uint64_t begin, std::uint64_t end, const PixelTarget& target, int left,
                   int top, int width, int height, bool scaled, DecodeControl& control, int& rows) {
    rows = 0;
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) return Failure::Damaged;
    config.options.use_scaling = scaled ? 1 : 0;
    config.options.scaled_width = width;
    config.options.scaled_height = height;
    config.output.colorspace = MODE_bgrA;
    config.output.is_external_memory = 1;
    const std::size_t stride = static_cast<std::size_t>(target.width) * 4;
    config.output.u.RGBA.rgba = reinterpret_cast<std::uint8_t*>(target.pixels) + static_cast<std::size_t>(top) * stride +
                                static_cast<std::size_t>(left) * 4;
    config.output.u.RGBA.stride = static_cast<int>(stride);
    config.output.u.RGBA.size = stride * static_cast<std::size_t>(height - 1) + static_cast<std::size_t>(width) * 4;
    std::unique_ptr<WebPIDecoder, IdecDelete> idec(WebPIDecode(nullptr, 0, &config));
    if (!idec) return Failure::TooLarge;

    // libwebp keeps every byte of the bitstream until the picture is done, and copies
    // what it keeps on each append: fed piece by piece, a large file would cost the
    // square of its size. So the bytes gather in a buffer of ours, of the bitstream's size
    // (which libwebp would hold in the end anyway, and the header read has checked against
    // kWebPMaxFileBytes), that libwebp reads in place.
    if (end - begin > kWebPMaxFileBytes) return Failure::TooLarge;
    std::vector<std::uint8_t> data;
    data.reserve(static_cast<std::size_t>(end - begin));
    VP8StatusCode status = VP8_STATUS_SUSPENDED;
    for (std::uint64_t at = begin; at < end && status == VP8_STATUS_SUSPENDED;) {
        if (control.Cancelled()) return Failure::Cancelled;
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kFeedBytes, end - at));
        const std::size_t held = data.size();
        data.resize(held + want);
        std::size_t n = 0;
        if (!source.ReadAt(at, data.data() + held, want, n)) break;
        data.resize(held + n);
        if (n == 0) break;
        control.counters.bytesRead += n;
        at += n;
        status = WebPIUpdate(idec.get(), data.data(), data.size());
    }
    control.counters.workingBytes = std::max(control.counters.workingBytes, data.capacity());
    int lastY = 0, w = 0, h = 0, s = 0;
    if (WebPIDecGetRGB(idec.get(), &lastY, &w, &h, &s)) rows = std::clamp(lastY, 0, height);
    control.counters.rowsDecoded += rows;
    if (status == VP8_STATUS_OK) return Failure::None;
    if (rows > 0) return Failure::None;  // cut short or damaged after its first rows: those are shown
    return status == VP8_STATUS_OUT_OF_MEMORY ? Failure::TooLarge : Failure::Damaged;
}

Failure Decode(ByteSource& source, const PictureHeader& header, const PixelTarget& target, DecodeControl& control) {
    const std::size_t count = static_cast<std::size_t>(target.width) * static_cast<std::size_t>(target.height);
    std::fill(target.pixels, target.pixels + count, 0u);

    std::uint8_t head[64];
    std::size_t n = 0;
    if (!source.ReadAt(0, head, sizeof head, n)) return Failure::CannotRead;
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(head, n, &features) != VP8_STATUS_OK) return Failure::Damaged;
    if (!ReadProfile(source, head, n, control.colours)) return Failure::CannotRead;

    int rows = 0;
    Failure failure;
    if (!features.has_animation) {
        const bool scaled = target.width != header.width || target.height != header.height;
        failure = DecodeInto(source, 0, FileEnd(source, head, n), target, 0, 0, target.width, target.height, scaled,
                             control, rows);
    } else {
        Frame frame;
        if (!FirstAnimationFrame(source, header.width, header.height, frame)) return Failure::Damaged;
        // The frame's part of the target, by the same scale as the canvas.
        auto scaleX = [&](int x) {
            return static_cast<int>(static_cast<std::uint64_t>(x) * static_cast<std::uint64_t>(target.width) /
                                    static_cast<std::uint64_t>(header.width));
        };
        auto scaleY = [&](int y) {
            return static_cast<int>(static_cast<std::uint64_t>(y) * static_cast<std::uint64_t>(target.height) /
                                    static_cast<std::uint64_t>(header.height));
        };
        const int left = std::min(scaleX(frame.left), target.width - 1);
        const int top = std::min(scaleY(frame.top), target.height - 1);
        const int width = std::max(scaleX(frame.left + frame.width) - left, 1);
        const int height = std::max(scaleY(frame.top + frame.height) - top, 1);
        const bool scaled = width != frame.width || height != frame.height;
        failure = DecodeInto(source, frame.begin, frame.end, target, left, top, width, height, scaled, control, rows);
    }
    if (failure != Failure::None) return failure;
    // The fourth byte is alpha, already applied: the target's is always 0.
    for (std::size_t i = 0; i < count; ++i) target.pixels[i] &= 0x00FFFFFFu;
    return Failure::None;
}

}  // namespace

Failure ReadWebPSize(ByteSource& source, PictureHeader& header) {
    std::uint8_t head[64];
    std::size_t n = 0;
    if (!source.ReadAt(0, head, sizeof head, n)) return Failure::CannotRead;
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(head, n, &features) != VP8_STATUS_OK || features.width <= 0 || features.height <= 0)
        return Failure::Damaged;
    const std::uint64_t pixels = static_cast<std::uint64_t>(features.width) * static_cast<std::uint64_t>(features.height);
    const bool whole = features.format != 1 || features.has_alpha || features.has_animation;
    if (pixels > (whole ? kWebPMaxWholePixels : kWebPMaxLossyPixels) || FileEnd(source, head, n) > kWebPMaxFileBytes)
        return Failure::TooLarge;
    header.width = header.frameWidth = features.width;
    header.height = header.frameHeight = features.height;
    header.frameLeft = header.frameTop = 0;
    return Failure::None;
}

Failure DecodeWebP(ByteSource& source, const PictureHeader& header, const PixelTarget& target, DecodeControl& control) {
    return Decode(source, header, target, control);
}

}  // namespace media
