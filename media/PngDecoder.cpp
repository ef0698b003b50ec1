// PNG decoding with libspng's progressive calls: the chunks before the image data are
// read first, then one scanline at a time as stored, converted here to B,G,R,X with the
// palette, transparency and gamma applied, put over black and handed to the scaler. An
// interlaced picture comes as its seven passes; each pass's pixels go straight to their
// place in the scaler's sums, so a row is complete once its last pass has come.
//
// libspng reads through a filter of ours that hands it only the chunks a picture needs
// (the critical ones, transparency, gamma, chromaticities and sRGB): text, EXIF and
// chunks of other programs are passed over unread, whatever size they claim. The filter
// reads a colour profile (iCCP) itself, within the profile's limit, so that no profile,
// however broken, stops the picture.
#include "media/PngDecoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include <spng.h>
#include <zlib.h>

#include "media/BoxScaler.h"
#include "media/PackedSamples.h"

namespace media {

namespace {

// What libspng may hold of the chunks it is handed (none of them is large).
constexpr std::size_t kMaxChunkBytes = 1u << 20;
constexpr std::size_t kMaxAncillaryBytes = 4u << 20;

// Adam7: where each pass starts and how far apart its pixels lie, and the block each of
// its pixels stands for until the later passes come (the whole 8 x 8 for the first pass,
// the pixel alone for the last).
constexpr int kPassX0[7] = {0, 4, 0, 2, 0, 1, 0};
constexpr int kPassDx[7] = {8, 8, 4, 4, 2, 2, 1};
constexpr int kPassY0[7] = {0, 0, 4, 0, 2, 0, 1};
constexpr int kPassDy[7] = {8, 8, 8, 4, 4, 2, 2};
constexpr int kBlockWidth[7] = {8, 4, 4, 2, 2, 1, 1};
constexpr int kBlockHeight[7] = {8, 8, 4, 4, 2, 2, 1};

// The pixels of a pass across or down a side of size: those from start on, every step.
// Unsigned 64-bit, as a header's sizes may take any 32-bit value.
std::uint64_t PassSize(std::uint64_t size, int start, int step) {
    const auto first = static_cast<std::uint64_t>(start);
    return size > first ? (size - first + static_cast<std::uint64_t>(step) - 1) / static_cast<std::uint64_t>(step) : 0;
}

std::uint32_t Be32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// What decoding one scanline of width pixels costs, as the limit counts it: its bytes as
// zlib inflates them, checks them and libspng undoes their filter (four units each; the
// Paeth filter, the costliest, takes 4 to 5.5 ns a byte, whatever the kind), its pixels
// as converted and scaled (one unit each, about 1 ns) and a fixed cost a row. A unit is
// about 1.1 ns: measured at the limit for every kind, 4096 pixels wide and 16, its image
// data all zeros after the Paeth filter (bench/PngWorkBench.cpp), each decode takes
// within a fifth of what this gives.
std::uint64_t RowCost(std::uint64_t width, int channels, int depth) {
    if (width == 0) return 0;
    const std::uint64_t inflated = 1 + (width * static_cast<std::uint64_t>(channels) * static_cast<std::uint64_t>(depth) + 7) / 8;
    return 4 * inflated + width + kPngRowCost;
}


// The rows of each pass an interlaced decode gave: passes come one after another, and the
// rows of each from the top.
struct PassRows {
    std::uint64_t rows[7] = {};

    // Whether (x, y) lies in the block of a pixel of pass that was decoded.
    bool Covers(int pass, int x, int y) const {
        if (x < kPassX0[pass] || y < kPassY0[pass] || (x - kPassX0[pass]) % kPassDx[pass] >= kBlockWidth[pass] ||
            (y - kPassY0[pass]) % kPassDy[pass] >= kBlockHeight[pass])
            return false;
        return static_cast<std::uint64_t>((y - kPassY0[pass]) / kPassDy[pass]) < rows[pass];
    }
    // The pass whose decoded pixel (x, y) shows: its own pass when its pixel came (no later
    // pass has a block that holds it), else the latest pass whose block holds it; -1 when
    // none does.
    int ShownFrom(int x, int y) const {
        for (int pass = 6; pass >= 0; --pass)
            if (Covers(pass, x, y)) return pass;
        return -1;
    }
    // What decoding these rows cost.
    std::uint64_t Cost(std::uint64_t width, int channels, int depth) const {
        std::uint64_t cost = 0;
        for (int pass = 0; pass < 7; ++pass)
            cost += rows[pass] * RowCost(PassSize(width, kPassX0[pass], kPassDx[pass]), channels, depth);
        return cost;
    }
};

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

// The chunks libspng is handed: the critical ones (upper-case first letter) and those
// that change the pixels.
bool Kept(const std::uint8_t* type) {
    if ((type[0] & 0x20) == 0) return true;
    return std::memcmp(type, "tRNS", 4) == 0 || std::memcmp(type, "gAMA", 4) == 0 || std::memcmp(type, "sRGB", 4) == 0 ||
           std::memcmp(type, "cHRM", 4) == 0;
}

// The most bytes an iCCP chunk may have: a name of 79 bytes, its two nul and method
// bytes, and a deflated profile of kMaxProfileBytes (a stream of stored blocks is a little
// larger than what it holds).
constexpr std::uint64_t kMaxProfileChunk = kMaxProfileBytes + kMaxProfileBytes / 1024 + 1024;

// An iCCP chunk's data (checksum checked): a name, a nul, method 0 (deflate), then the
// deflated profile, inflated into colours within kMaxProfileBytes.
void InflateProfile(const std::uint8_t* data, std::size_t size, PictureColours& colours) {
    const auto* nul = static_cast<const std::uint8_t*>(std::memchr(data, 0, std::min<std::size_t>(size, 80)));
    if (!nul || nul == data || static_cast<std::size_t>(nul - data) + 2 > size || nul[1] != 0) {
        colours.SetUnusable(unusable::Damaged);
        return;
    }
    const std::uint8_t* deflated = nul + 2;
    z_stream z{};
    if (inflateInit(&z) != Z_OK) {
        colours.SetUnusable(unusable::TooLarge);
        return;
    }
    z.next_in = const_cast<Bytef*>(deflated);
    z.avail_in = static_cast<uInt>(size - static_cast<std::size_t>(deflated - data));
    std::vector<std::uint8_t> profile;
    int result = Z_OK;
    while (result == Z_OK) {
        if (profile.size() == kMaxProfileBytes) break;
        const std::size_t held = profile.size();
        profile.resize(std::min(kMaxProfileBytes, std::max<std::size_t>(held * 2, 4096)));
        z.next_out = profile.data() + held;
        z.avail_out = static_cast<uInt>(profile.size() - held);
        result = inflate(&z, Z_NO_FLUSH);
        profile.resize(profile.size() - z.avail_out);
    }
    inflateEnd(&z);
    if (result == Z_STREAM_END) colours.SetIcc(std::move(profile));
    else colours.SetUnusable(result == Z_OK && profile.size() == kMaxProfileBytes ? unusable::TooLarge : unusable::Damaged);
}

// The byte stream libspng reads: the file with the chunks it is not to see taken out.
// Chunk by chunk, each header is looked at first; a chunk passed over costs its header.
class ChunkFilter {
public:
    ChunkFilter(ByteSource& source, DecodeControl& control) : reader_(source), control_(control) {}

    // libspng's read callback: exactly length bytes, or an error.
    static int Read(spng_ctx*, void* user, void* dest, std::size_t length) {
        return static_cast<ChunkFilter*>(user)->Fill(static_cast<std::uint8_t*>(dest), length);
    }

    bool Cancelled() const { return cancelled_; }
    // A colour profile (iCCP) came before the image data; the control's colours hold it, or why it
    // cannot be used.
    bool HasProfile() const { return profile_; }
    std::uint64_t BytesFetched() const { return reader_.BytesFetched(); }

private:
    int Fill(std::uint8_t* out, std::size_t length) {
        // A cancel is seen here too, so that a file of many chunks before its image data
        // stops as soon as one between rows does.
        if (control_.Cancelled()) {
            cancelled_ = true;
            return SPNG_IO_ERROR;
        }
        while (length > 0) {
            if (passLeft_ == 0 && headerLeft_ == 0 && !NextChunk())
                return reader_.Failed() || cancelled_ ? SPNG_IO_ERROR : SPNG_IO_EOF;
            std::size_t n;
            if (headerLeft_ > 0) {
                n = std::min(length, headerLeft_);
                std::memcpy(out, header_ + (sizeof header_ - headerLeft_), n);
                headerLeft_ -= n;
            } else {
                n = reader_.Read(out, static_cast<std::size_t>(std::min<std::uint64_t>(length, passLeft_)));
                if (n == 0) return reader_.Failed() ? SPNG_IO_ERROR : SPNG_IO_EOF;
                passLeft_ -= n;
            }
            out += n;
            length -= n;
        }
        return 0;
    }

    // Moves to the next chunk libspng is to see, passing over the others: sets what of it
    // is to be handed over. The signature counts as a chunk of its own.
    bool NextChunk() {
        if (!signature_) {
            signature_ = true;
            passLeft_ = 8;
            return true;
        }
        for (;;) {
            if (control_.Cancelled()) {
                cancelled_ = true;
                return false;
            }
            if (reader_.Read(header_, sizeof header_) != sizeof header_) return false;
            const std::uint64_t length = Be32(header_);
            const std::uint8_t* type = header_ + 4;
            if (std::memcmp(type, "IDAT", 4) == 0) imageData_ = true;
            // A length past 2^31 is damage that libspng reports.
            if (Kept(type) || length > 0x7FFFFFFFu) {
                headerLeft_ = sizeof header_;
                passLeft_ = length + 4;  // and the checksum
                return true;
            }
            if (!imageData_ && !profile_ && std::memcmp(type, "iCCP", 4) == 0) {
                profile_ = true;
                if (!ReadProfile(length)) return false;
                continue;
            }
            ++control_.counters.chunksPassedOver;
            reader_.Seek(reader_.Position() + length + 4);
        }
    }

    // The iCCP chunk whose header was just read, its data and checksum after it; false on
    // a read error.
    bool ReadProfile(std::uint64_t length) {
        PictureColours& colours = control_.colours;
        if (length > kMaxProfileChunk) {
            colours.SetUnusable(unusable::TooLarge);
            reader_.Seek(reader_.Position() + length + 4);
            return true;
        }
        std::vector<std::uint8_t> data(static_cast<std::size_t>(length) + 4);
        if (reader_.Read(data.data(), data.size()) != data.size()) {
            if (reader_.Failed()) return false;
            colours.SetUnusable(unusable::Damaged);
            return true;
        }
        uLong crc = crc32(0, header_ + 4, 4);
        crc = crc32(crc, data.data(), static_cast<uInt>(length));
        if (crc != Be32(data.data() + length)) colours.SetUnusable(unusable::Damaged);
        else InflateProfile(data.data(), static_cast<std::size_t>(length), colours);
        return true;
    }

    ByteReader reader_;
    DecodeControl& control_;
    std::uint8_t header_[8] = {};
    std::size_t headerLeft_ = 0;  // of header_, still to hand over
    std::uint64_t passLeft_ = 0;  // of the chunk's data and checksum
    bool signature_ = false, imageData_ = false, profile_ = false, cancelled_ = false;
};

struct ContextFree {
    void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};
using Context = std::unique_ptr<spng_ctx, ContextFree>;

// A libspng context that reads the picture's chunks through input; null when there is no
// memory for one.
Context NewContext(ChunkFilter& input) {
    Context ctx(spng_ctx_new(0));
    if (!ctx) return ctx;
    spng_set_png_stream(ctx.get(), ChunkFilter::Read, &input);
    spng_set_chunk_limits(ctx.get(), kMaxChunkBytes, kMaxAncillaryBytes);
    // A damaged ancillary chunk is passed over, as browsers do; a damaged critical one is
    // damage.
    spng_set_crc_action(ctx.get(), SPNG_CRC_ERROR, SPNG_CRC_DISCARD);
    return ctx;
}

// The bytes of one scanline of width pixels as stored.
std::size_t RowBytes(const spng_ihdr& ihdr) {
    return (static_cast<std::size_t>(ihdr.width) * static_cast<std::size_t>(Channels(ihdr.color_type) * ihdr.bit_depth) +
            7) /
           8;
}

// The pixels of one scanline as stored (libspng's raw format: samples packed, 16-bit ones
// big-endian) to B,G,R,X over black, with the palette, transparency and gamma applied.
// libspng's own conversion goes sample by sample through generic code; this one looks
// samples up in tables: 14 times as fast for 1-bit grey, 2.5 times for 8-bit grey, about
// as fast for 16-bit RGBA, where inflating takes most of the time.
class RowConverter {
public:
    // gamma: the exponent values are raised to, or 0 for none.
    RowConverter(const spng_ihdr& ihdr, const spng_plte& palette, const spng_trns* trns, double gamma)
        : colourType_(ihdr.color_type), depth_(ihdr.bit_depth), trns_(trns != nullptr) {
        for (int i = 0; i < 256; ++i)
            lut_[i] = static_cast<std::uint8_t>(
                gamma > 0 ? std::min(255.0, std::floor(std::pow(i / 255.0, gamma) * 255.0 + 0.5)) : i);
        if (trns) trns_values_ = *trns;
        // One colour per sample value for palettes and grey of up to 8 bits.
        if (colourType_ == 3) {
            for (std::uint32_t i = 0; i < 256; ++i) {
                if (i >= palette.n_entries) {
                    table_[i] = 0;  // an index past the palette: black
                    continue;
                }
                const spng_plte_entry& e = palette.entries[i];
                const unsigned alpha = trns && i < trns->n_type3_entries ? trns->type3_alpha[i] : 255u;
                table_[i] = Over(lut_[e.red], lut_[e.green], lut_[e.blue], alpha);
            }
        } else if (colourType_ == 0 && depth_ <= 8) {
            const unsigned top = (1u << depth_) - 1;
            for (unsigned i = 0; i <= top; ++i) {
                const std::uint8_t v = lut_[i * 255 / top];
                table_[i] = trns && trns->gray == i ? 0 : Over(v, v, v, 255);
            }
        }
    }

    void Convert(const std::uint8_t* raw, int count, std::uint32_t* out) const {
        const bool wide = depth_ == 16;
        switch (colourType_) {
        case 0:
            if (wide) {
                for (int i = 0; i < count; ++i, raw += 2) {
                    const unsigned g = Be16(raw);
                    const std::uint8_t v = lut_[To8(g)];
                    out[i] = trns_ && trns_values_.gray == g ? 0 : Over(v, v, v, 255);
                }
                break;
            }
            [[fallthrough]];
        case 3:
            switch (depth_) {
            case 1: UnpackThroughTable<1>(raw, count, table_, out); break;
            case 2: UnpackThroughTable<2>(raw, count, table_, out); break;
            case 4: UnpackThroughTable<4>(raw, count, table_, out); break;
            default:
                for (int i = 0; i < count; ++i) out[i] = table_[raw[i]];
            }
            break;
        case 2:
            for (int i = 0; i < count; ++i) {
                unsigned r, g, b;
                if (wide) {
                    r = Be16(raw), g = Be16(raw + 2), b = Be16(raw + 4);
                    raw += 6;
                } else {
                    r = raw[0], g = raw[1], b = raw[2];
                    raw += 3;
                }
                const bool clear = trns_ && r == trns_values_.red && g == trns_values_.green && b == trns_values_.blue;
                out[i] = clear ? 0 : wide ? Over(lut_[To8(r)], lut_[To8(g)], lut_[To8(b)], 255)
                                          : Over(lut_[r], lut_[g], lut_[b], 255);
            }
            break;
        case 4:
            for (int i = 0; i < count; ++i) {
                if (wide) {
                    const std::uint8_t v = lut_[To8(Be16(raw))];
                    out[i] = Over(v, v, v, To8(Be16(raw + 2)));
                    raw += 4;
                } else {
                    const std::uint8_t v = lut_[raw[0]];
                    out[i] = Over(v, v, v, raw[1]);
                    raw += 2;
                }
            }
            break;
        case 6:
            for (int i = 0; i < count; ++i) {
                if (wide) {
                    out[i] = Over(lut_[To8(Be16(raw))], lut_[To8(Be16(raw + 2))], lut_[To8(Be16(raw + 4))],
                                  To8(Be16(raw + 6)));
                    raw += 8;
                } else {
                    out[i] = Over(lut_[raw[0]], lut_[raw[1]], lut_[raw[2]], raw[3]);
                    raw += 4;
                }
            }
            break;
        default: std::fill(out, out + count, 0u);
        }
    }

private:
    static unsigned Be16(const std::uint8_t* p) { return (unsigned{p[0]} << 8) | p[1]; }
    // 16 bits to 8, rounded.
    static unsigned To8(unsigned v) { return (v * 255 + 32767) / 65535; }
    // 0x00RRGGBB of a colour of alpha a over black, rounded.
    static std::uint32_t Over(unsigned r, unsigned g, unsigned b, unsigned a) {
        if (a != 255) {
            r = (r * a + 127) / 255;
            g = (g * a + 127) / 255;
            b = (b * a + 127) / 255;
        }
        return (r << 16) | (g << 8) | b;
    }

    int colourType_, depth_;
    bool trns_;
    spng_trns trns_values_{};
    std::uint8_t lut_[256];
    std::uint32_t table_[256] = {};
};

// An interlaced picture cut short, filled in as browsers show one: each pixel that did not
// come shows the pixel of the latest pass that did whose block holds it, so the rows of the
// missing passes repeat the rows above them. Those pixels are of the first six passes
// (the seventh's blocks are single pixels), decoded once more from the start of the file
// up to where the first decode stopped. What this costs counts towards the limit on top
// of cost, the first decode's: the filling stops where it would pass it. The bytes it
// held.
std::size_t FillFromEarlierPasses(ByteSource& source, const spng_ihdr& ihdr, const RowConverter& converter,
                                  const PassRows& decoded, std::uint64_t cost, BoxScaler& scaler,
                                  DecodeControl& control) {
    // The chunks are passed over again: counted once, by the first decode.
    DecodeControl again{control.cancel, {}};
    ChunkFilter input(source, again);
    const Context ctx = NewContext(input);
    if (!ctx || spng_decode_image(ctx.get(), nullptr, 0, SPNG_FMT_RAW, SPNG_DECODE_PROGRESSIVE) != 0) return 0;
    const int width = static_cast<int>(ihdr.width), height = static_cast<int>(ihdr.height);
    const int channels = Channels(ihdr.color_type), depth = ihdr.bit_depth;
    std::vector<std::uint8_t> raw(RowBytes(ihdr));
    std::vector<std::uint32_t> bgrx(static_cast<std::size_t>(width));
    const auto* pixels = reinterpret_cast<const std::uint8_t*>(bgrx.data());
    const std::size_t held = raw.size() + bgrx.size() * sizeof(std::uint32_t);
    PassRows filled;
    for (;;) {
        spng_row_info row{};
        if (control.Cancelled() || spng_get_row_info(ctx.get(), &row) != 0) return held;
        const int pass = row.pass >= 0 && row.pass < 7 ? row.pass : 6;
        if (pass == 6 || filled.rows[pass] >= decoded.rows[pass]) return held;  // where the first decode stopped
        const int count = static_cast<int>(PassSize(static_cast<std::uint64_t>(width), kPassX0[pass], kPassDx[pass]));
        cost += RowCost(static_cast<std::uint64_t>(count), channels, depth);
        if (cost > kPngMaxDecodeCost) return held;
        const int result = spng_decode_scanline(ctx.get(), raw.data(), raw.size());
        if (result != 0 && result != SPNG_EOI) return held;
        ++filled.rows[pass];
        ++control.counters.rowsDecodedAgain;
        converter.Convert(raw.data(), count, bgrx.data());
        // The pixels of this row stand for the same places of each block, every one: a later
        // pass's pixels lie a whole number of this pass's steps apart.
        const int y = static_cast<int>(row.row_num), x0 = kPassX0[pass], dx = kPassDx[pass];
        for (int dy = 0; dy < kBlockHeight[pass] && y + dy < height; ++dy)
            for (int c = 0; c < kBlockWidth[pass] && x0 + c < width; ++c) {
                if ((dy == 0 && c == 0) || decoded.ShownFrom(x0 + c, y + dy) != pass) continue;
                cost += static_cast<std::uint64_t>(width) + kPngRowCost;  // the scaler's part of a row
                if (cost > kPngMaxDecodeCost) return held;
                scaler.PushPixelsAt(y + dy, x0 + c, dx,
                                    static_cast<int>(PassSize(static_cast<std::uint64_t>(width), x0 + c, dx)), pixels);
            }
    }
}

Failure Decode(ByteSource& source, const PictureHeader& header, const PixelTarget& target, DecodeControl& control) {
    ChunkFilter input(source, control);
    const Context ctx = NewContext(input);
    if (!ctx) return Failure::TooLarge;
    auto failed = [&] {
        control.counters.bytesRead = input.BytesFetched();
        return input.Cancelled() ? Failure::Cancelled : Failure::Damaged;
    };

    spng_ihdr ihdr{};
    if (spng_get_ihdr(ctx.get(), &ihdr) != 0) return failed();
    const int width = static_cast<int>(ihdr.width), height = static_cast<int>(ihdr.height);
    if (width != header.width || height != header.height) return Failure::Damaged;

    // What the picture says of its colours: its profile (iCCP) first, then sRGB, then
    // gAMA with cHRM; the pixels are then stored as they are, for the colour management.
    // gAMA alone is applied as browsers do: corrected for a display of gamma 2.2, unless
    // that would change values by less than libpng's threshold of 5% (most files say
    // 1/2.2, which is the display's own). The chunks before the image data are all read
    // by the first of these calls.
    std::uint8_t intent = 0;
    double gamma = 0, exponent = 0;
    const bool srgb = spng_get_srgb(ctx.get(), &intent) == 0;
    const bool hasGamma = spng_get_gama(ctx.get(), &gamma) == 0 && gamma > 0;
    spng_chrm chrm{};
    PictureColours& colours = control.colours;
    colours.grey = ihdr.color_type == 0 || ihdr.color_type == 4;
    if (input.HasProfile()) {
        // read by the filter
    } else if (srgb) {
        colours.kind = PictureColours::Kind::Srgb;
    } else if (hasGamma && spng_get_chrm(ctx.get(), &chrm) == 0) {
        colours.kind = PictureColours::Kind::Chromaticities;
        colours.gamma = gamma;
        colours.white[0] = chrm.white_point_x, colours.white[1] = chrm.white_point_y;
        colours.red[0] = chrm.red_x, colours.red[1] = chrm.red_y;
        colours.green[0] = chrm.green_x, colours.green[1] = chrm.green_y;
        colours.blue[0] = chrm.blue_x, colours.blue[1] = chrm.blue_y;
    } else if (hasGamma && std::fabs(gamma * 2.2 - 1) >= 0.05) {
        exponent = 1 / (gamma * 2.2);
    }
    spng_plte palette{};
    spng_trns trns{};
    spng_get_plte(ctx.get(), &palette);
    const bool transparency = spng_get_trns(ctx.get(), &trns) == 0;
    if (spng_decode_image(ctx.get(), nullptr, 0, SPNG_FMT_RAW, SPNG_DECODE_PROGRESSIVE) != 0) return failed();
    const RowConverter converter(ihdr, palette, transparency ? &trns : nullptr, exponent);

    const bool interlaced = ihdr.interlace_method != 0;
    BoxScaler scaler(width, height, target.pixels, target.width, target.height, 1,
                     interlaced ? BoxScaler::RowOrder::Any : BoxScaler::RowOrder::TopDown);
    std::vector<std::uint8_t> raw(RowBytes(ihdr));
    std::vector<std::uint32_t> bgrx(static_cast<std::size_t>(width));
    const auto* pixels = reinterpret_cast<const std::uint8_t*>(bgrx.data());
    int rowsRead = 0;
    PassRows passes;
    bool ended = false;
    while (!ended) {
        if (control.Cancelled()) return Failure::Cancelled;
        spng_row_info row{};
        if (spng_get_row_info(ctx.get(), &row) != 0) break;
        const int result = spng_decode_scanline(ctx.get(), raw.data(), raw.size());
        if (result != 0 && result != SPNG_EOI) break;  // damaged or cut short here
        ended = result == SPNG_EOI;
        ++rowsRead;
        ++control.counters.rowsDecoded;
        if (interlaced) {
            const int pass = row.pass >= 0 && row.pass < 7 ? row.pass : 6;
            const int count = static_cast<int>(PassSize(static_cast<std::uint64_t>(width), kPassX0[pass], kPassDx[pass]));
            converter.Convert(raw.data(), count, bgrx.data());
            scaler.PushPixelsAt(static_cast<int>(row.row_num), kPassX0[pass], kPassDx[pass], count, pixels);
            ++passes.rows[pass];
        } else {
            converter.Convert(raw.data(), width, bgrx.data());
            scaler.PushRowAt(static_cast<int>(row.row_num), pixels);
        }
    }
    if (input.Cancelled() || rowsRead == 0) return failed();
    // The bytes of the file, read once; a fill reads some of them again.
    control.counters.bytesRead = input.BytesFetched();
    const std::size_t filling =
        interlaced && !ended
            ? FillFromEarlierPasses(source, ihdr, converter, passes,
                                    passes.Cost(static_cast<std::uint64_t>(width), Channels(ihdr.color_type), ihdr.bit_depth),
                                    scaler, control)
            : 0;
    if (control.Cancelled()) return Failure::Cancelled;
    // What a damaged or short file did not give is black.
    scaler.FinishWithBlack();
    control.counters.workingBytes = raw.size() + bgrx.size() * sizeof(std::uint32_t) + filling + scaler.WorkingBytes();
    return Failure::None;
}

}  // namespace

std::uint64_t PngDecodeCost(std::uint64_t width, std::uint64_t height, int colourType, int depth, bool interlaced) {
    const int channels = Channels(colourType);
    if (!interlaced) return height * RowCost(width, channels, depth);
    std::uint64_t cost = 0;
    for (int pass = 0; pass < 7; ++pass)
        cost += PassSize(height, kPassY0[pass], kPassDy[pass]) *
                RowCost(PassSize(width, kPassX0[pass], kPassDx[pass]), channels, depth);
    return cost;
}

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
    // The row's limit first: it keeps the cost's sums far from overflowing.
    if (rowBytes > kPngMaxRowBytes || width * 4 > kPngMaxRowBytes ||
        PngDecodeCost(width, height, b[25], depth, b[28] != 0) > kPngMaxDecodeCost)
        return Failure::TooLarge;
    header.frameWidth = header.width;
    header.frameHeight = header.height;
    return Failure::None;
}

Failure DecodePng(ByteSource& source, const PictureHeader& header, const PixelTarget& target, DecodeControl& control) {
    return Decode(source, header, target, control);
}

}  // namespace media
