// BMP decoding: the headers into a BmpLayout, then the pixels a band of rows at a time,
// each band handed to the scaler top row first. Uncompressed rows lie at fixed offsets,
// so a bottom-up file is read band by band from its end backwards. Run-length data can
// only be read forwards: a first pass over the codes notes where each band's codes begin,
// the second decodes the bands from the top one down. Either way the decoder holds one
// band (about a megabyte) and the scaler one destination row; the scaler's any-order mode
// would instead keep three 32-bit sums per target pixel, three times the target itself.
#include "media/BmpDecoder.h"

#include <algorithm>
#include <array>
#include <vector>

#include "media/BoxScaler.h"
#include "media/PackedSamples.h"

namespace media {

namespace {

std::uint32_t Le16(const std::uint8_t* p) { return p[0] | (std::uint32_t{p[1]} << 8); }
std::uint32_t Le32(const std::uint8_t* p) { return Le16(p) | (Le16(p + 2) << 16); }

// The compression field of the info headers. OS/2 2.x gives 3 and 4 other meanings.
enum : std::uint32_t {
    kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3, kJpeg = 4, kPng = 5, kAlphaBitfields = 6,
    kCmyk = 11, kCmykRle4 = 13,
};

// A band of rows holds about this many bytes: the raw rows of an uncompressed file, or the
// pixels of a run-length one. At least one row, whatever its length.
constexpr std::size_t kBandBytes = 1 << 20;

int LowestBit(std::uint32_t mask) {
    int shift = 0;
    while (shift < 31 && !((mask >> shift) & 1)) ++shift;
    return shift;
}

// One run of set bits (or none).
bool Contiguous(std::uint32_t mask) {
    if (mask == 0) return true;
    const std::uint32_t run = mask >> LowestBit(mask);
    return (run & (run + 1)) == 0;
}

Failure ReadLayout(ByteSource& source, BmpLayout& layout, std::uint64_t& fetched) {
    layout = BmpLayout{};
    // The file header, the largest info header and the masks a 40-byte header may have
    // after it.
    std::uint8_t b[14 + 124 + 16] = {};
    std::size_t n = 0;
    if (!source.ReadAt(0, b, sizeof b, n)) return Failure::CannotRead;
    fetched += n;
    if (n < 2 || b[0] != 'B' || b[1] != 'M') return Failure::NotAPicture;
    if (n < 18) return Failure::Damaged;

    // The header's size tells its kind: 12 the OS/2 1.x core header; 40 and the sizes
    // of V2 to V5 Windows'; other even sizes up to 64 OS/2 2.x, which may leave off
    // fields at its end.
    const std::uint32_t headerSize = Le32(b + 14);
    enum class Kind { Core, Os2, Windows } kind;
    if (headerSize == 12) kind = Kind::Core;
    else if (headerSize == 40 || headerSize == 52 || headerSize == 56 || headerSize == 108 || headerSize == 124)
        kind = Kind::Windows;
    else if (headerSize >= 16 && headerSize <= 64 && headerSize % 2 == 0) kind = Kind::Os2;
    else return Failure::Damaged;
    if (n < 14 + headerSize) return Failure::Damaged;
    const std::uint8_t* h = b + 14;
    auto field = [&](std::uint32_t at) { return at + 4 <= headerSize ? Le32(h + at) : 0u; };

    std::int64_t width = 0, height = 0;
    std::uint32_t planes = 0, bits = 0, compression = kRgb, colorsUsed = 0;
    if (kind == Kind::Core) {
        width = Le16(h + 4);
        height = Le16(h + 6);
        planes = Le16(h + 8);
        bits = Le16(h + 10);
    } else {
        // Windows' sizes are signed, a negative height meaning top-down rows; OS/2's are not.
        width = kind == Kind::Windows ? std::int64_t{static_cast<std::int32_t>(Le32(h + 4))} : Le32(h + 4);
        height = kind == Kind::Windows ? std::int64_t{static_cast<std::int32_t>(Le32(h + 8))} : Le32(h + 8);
        planes = Le16(h + 12);
        bits = Le16(h + 14);
        compression = field(16);
        colorsUsed = field(32);
    }
    if (planes != 1) return Failure::Damaged;
    if (height < 0) {
        layout.topDown = true;
        height = -height;
    }
    if (width <= 0 || height <= 0) return Failure::Damaged;

    int fieldsAfterHeader = 0;  // bit fields of a 40-byte header follow it
    switch (compression) {
        case kRgb: layout.coding = BmpLayout::Coding::Rgb; break;
        case kRle8: layout.coding = BmpLayout::Coding::Rle8; break;
        case kRle4: layout.coding = BmpLayout::Coding::Rle4; break;
        case kBitfields:
        case kAlphaBitfields:
            if (kind == Kind::Os2) return compression == kBitfields ? Failure::NotAPicture : Failure::Damaged;  // Huffman 1D
            layout.coding = BmpLayout::Coding::Bitfields;
            if (headerSize == 40) fieldsAfterHeader = compression == kAlphaBitfields ? 4 : 3;
            break;
        case kJpeg:  // OS/2: RLE24
        case kPng: return Failure::NotAPicture;
        default:
            if (kind == Kind::Windows && compression >= kCmyk && compression <= kCmykRle4) return Failure::NotAPicture;
            return Failure::Damaged;
    }
    switch (layout.coding) {
        case BmpLayout::Coding::Rgb:
            if (bits == 64) return Failure::NotAPicture;
            if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
                return Failure::Damaged;
            break;
        case BmpLayout::Coding::Bitfields:
            if (bits != 16 && bits != 32) return Failure::Damaged;
            break;
        case BmpLayout::Coding::Rle8:
        case BmpLayout::Coding::Rle4:
            // Run-length codes count rows from the bottom: a top-down file has none.
            if (bits != (layout.coding == BmpLayout::Coding::Rle8 ? 8u : 4u) || layout.topDown) return Failure::Damaged;
            break;
    }
    layout.width = static_cast<int>(std::min<std::int64_t>(width, MaxBmpSide + 1));
    layout.height = static_cast<int>(std::min<std::int64_t>(height, MaxBmpSide + 1));
    layout.bitCount = static_cast<int>(bits);
    layout.core = kind == Kind::Core;

    std::uint64_t headerEnd = 14 + std::uint64_t{headerSize};
    std::uint32_t* masks = layout.masks;
    if (layout.coding == BmpLayout::Coding::Bitfields) {
        if (fieldsAfterHeader > 0) {
            if (n < headerEnd + 4u * fieldsAfterHeader) return Failure::Damaged;
            for (int i = 0; i < fieldsAfterHeader; ++i) masks[i] = Le32(b + headerEnd + 4 * i);
            headerEnd += 4u * fieldsAfterHeader;
        } else {
            for (int i = 0; i < 4; ++i) masks[i] = field(40 + 4 * i);  // alpha from V3 on
        }
        for (int i = 0; i < 4; ++i) {
            if (!Contiguous(masks[i]) || (bits == 16 && masks[i] > 0xFFFF)) return Failure::Damaged;
        }
        if ((masks[0] | masks[1] | masks[2]) == 0) return Failure::Damaged;
    } else if (bits == 16) {
        masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
    } else if (bits >= 24) {
        masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    }

    layout.dataOffset = Le32(b + 10);
    if (layout.dataOffset < headerEnd) return Failure::Damaged;
    if (bits <= 8) {
        // As many entries as the header says (all the bit count allows when it says 0), as
        // far as they fit before the pixels.
        layout.paletteEntrySize = layout.core ? 3 : 4;
        layout.paletteOffset = headerEnd;
        const std::uint64_t allowed = 1u << bits;
        const std::uint64_t declared = colorsUsed != 0 ? std::min<std::uint64_t>(colorsUsed, allowed) : allowed;
        const std::uint64_t room = (layout.dataOffset - headerEnd) / static_cast<std::uint64_t>(layout.paletteEntrySize);
        layout.paletteEntries = static_cast<int>(std::min(declared, room));
        if (layout.paletteEntries == 0) return Failure::Damaged;
    }
    if (width > MaxBmpSide || height > MaxBmpSide || !DecodeSizeAllowed(layout.width, layout.height))
        return Failure::TooLarge;
    return Failure::None;
}

// One colour channel of a bit-field pixel, scaled to 8 bits to the nearest step of
// v * 255 / max, for fields of any width: through a table up to 16 bits, in double
// precision beyond (exact too: v * 255 / max is never within 2^-33 of a half step, and
// the product's error stays below 2^-40).
class Channel {
public:
    explicit Channel(std::uint32_t mask) : mask_(mask) {
        if (mask == 0) return;
        shift_ = LowestBit(mask);
        max_ = mask >> shift_;
        scale_ = 255.0 / max_;
        if (max_ <= 0xFFFF) {
            table_.resize(std::size_t{max_} + 1);
            for (std::uint32_t v = 0; v <= max_; ++v)
                table_[v] = static_cast<std::uint8_t>((std::uint64_t{v} * 255 + max_ / 2) / max_);
        }
    }
    bool Present() const { return mask_ != 0; }
    std::uint32_t operator()(std::uint32_t pixel) const {
        const std::uint32_t v = (pixel & mask_) >> shift_;
        return table_.empty() ? static_cast<std::uint32_t>(v * scale_ + 0.5) : table_[v];
    }
    std::size_t HeldBytes() const { return table_.size(); }

private:
    std::uint32_t mask_;
    int shift_ = 0;
    std::uint32_t max_ = 0;
    double scale_ = 0;
    std::vector<std::uint8_t> table_;
};

using Palette = std::array<std::uint32_t, 256>;

// Stored rows to B,G,R,X pixels as the scaler takes them.
class RowConverter {
public:
    RowConverter(const BmpLayout& layout, const Palette& palette)
        : width_(layout.width), bits_(layout.bitCount), palette_(palette), red_(layout.masks[0]),
          green_(layout.masks[1]), blue_(layout.masks[2]), alpha_(layout.masks[3]),
          plain_(layout.bitCount == 32 && layout.masks[0] == 0xFF0000 && layout.masks[1] == 0xFF00 &&
                 layout.masks[2] == 0xFF && layout.masks[3] == 0) {}

    void Convert(const std::uint8_t* in, std::uint32_t* out) const {
        const int w = width_;
        switch (bits_) {
            case 1: UnpackThroughTable<1>(in, w, palette_.data(), out); break;
            case 2: UnpackThroughTable<2>(in, w, palette_.data(), out); break;
            case 4: UnpackThroughTable<4>(in, w, palette_.data(), out); break;
            case 8:
                for (int x = 0; x < w; ++x) out[x] = palette_[in[x]];
                break;
            case 16:
                for (int x = 0; x < w; ++x) out[x] = Masked(Le16(in + 2 * x));
                break;
            case 24:
                for (int x = 0; x < w; ++x, in += 3) out[x] = in[0] | (in[1] << 8) | (std::uint32_t{in[2]} << 16);
                break;
            case 32:
                if (plain_) {
                    for (int x = 0; x < w; ++x) out[x] = Le32(in + 4 * x) & 0xFFFFFF;
                } else {
                    for (int x = 0; x < w; ++x) out[x] = Masked(Le32(in + 4 * x));
                }
                break;
            default: break;
        }
    }
    std::size_t HeldBytes() const {
        return red_.HeldBytes() + green_.HeldBytes() + blue_.HeldBytes() + alpha_.HeldBytes();
    }

private:
    // With alpha, the colour over black: each channel times alpha / 255, rounded.
    std::uint32_t Masked(std::uint32_t v) const {
        std::uint32_t r = red_(v), g = green_(v), b = blue_(v);
        if (alpha_.Present()) {
            const std::uint32_t a = alpha_(v);
            r = (r * a + 127) / 255;
            g = (g * a + 127) / 255;
            b = (b * a + 127) / 255;
        }
        return b | (g << 8) | (r << 16);
    }

    int width_, bits_;
    const Palette& palette_;
    Channel red_, green_, blue_, alpha_;
    bool plain_;
};

std::uint64_t Stride(const BmpLayout& layout) {
    return (static_cast<std::uint64_t>(layout.width) * static_cast<std::uint64_t>(layout.bitCount) + 31) / 32 * 4;
}

// Uncompressed rows, a band at a time in the order they are shown: for a bottom-up file
// the last band of the file first, its rows turned over. Rows the file does not hold in
// full are black.
Failure DecodeRows(ByteSource& source, const BmpLayout& layout, const RowConverter& convert, BoxScaler& scaler,
                   DecodeControl& control, std::size_t& held) {
    const int w = layout.width, h = layout.height;
    const std::uint64_t stride = Stride(layout);
    const std::uint64_t available = source.Size() > layout.dataOffset ? source.Size() - layout.dataOffset : 0;
    const int rowsPresent = static_cast<int>(std::min<std::uint64_t>(available / stride, static_cast<std::uint64_t>(h)));
    if (rowsPresent == 0) return Failure::Damaged;

    const int bandRows = static_cast<int>(std::clamp<std::uint64_t>(kBandBytes / stride, 1, static_cast<std::uint64_t>(h)));
    const int bands = (h + bandRows - 1) / bandRows;
    std::vector<std::uint8_t> band(static_cast<std::size_t>(stride) * static_cast<std::size_t>(bandRows));
    std::vector<std::uint32_t> row(static_cast<std::size_t>(w));
    held = band.size() + row.size() * sizeof(std::uint32_t);
    for (int i = 0; i < bands; ++i) {
        if (control.Cancelled()) return Failure::Cancelled;
        const int first = (layout.topDown ? i : bands - 1 - i) * bandRows;  // in stored rows
        const int rows = std::min(bandRows, h - first);
        int present = std::clamp(rowsPresent - first, 0, rows);
        if (present > 0) {
            std::size_t done = 0;
            if (!source.ReadAt(layout.dataOffset + static_cast<std::uint64_t>(first) * stride, band.data(),
                               static_cast<std::size_t>(stride) * static_cast<std::size_t>(present), done))
                return Failure::CannotRead;
            control.counters.bytesRead += done;
            present = std::min(present, static_cast<int>(done / stride));
        }
        for (int t = 0; t < rows; ++t) {
            const int r = layout.topDown ? t : rows - 1 - t;
            if (r < present) {
                convert.Convert(band.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(stride), row.data());
                ++control.counters.rowsDecoded;
            } else {
                std::fill(row.begin(), row.end(), 0u);
            }
            scaler.PushRow(reinterpret_cast<const std::uint8_t*>(row.data()));
        }
    }
    return Failure::None;
}

// Where run-length decoding stands: the offset of the next code and the pixel it paints
// next, in stored rows counted from the bottom.
struct RleCursor {
    std::uint64_t offset = 0;
    int x = 0, y = 0;
    bool set = false;
};

// Stored rows [first, first + rows) as pixels, painted by the codes.
struct RleBand {
    int first = 0, rows = 0;
    std::vector<std::uint32_t> pixels;
};

// RLE8 and RLE4 codes: a count and an index (RLE4: two indices, taken in turn), or 0 and
// an escape: end of line, end of bitmap, a move right and up (delta), or that many
// indices as they stand, padded to 16 bits. What a code would paint past the right edge
// is dropped. A well-formed file needs at most one code per pixel and one per row, so a
// pass takes no more than that (and a little): codes that paint nothing cost no more
// than the picture they could have painted.
class RleDecoder {
public:
    enum class Stop { Ended, LeftBand, TooMuchWork, Cancelled, CannotRead };

    RleDecoder(ByteSource& source, const BmpLayout& layout, const Palette& palette, DecodeControl& control)
        : source_(source), window_(kWindowBytes), width_(layout.width), height_(layout.height),
          rle4_(layout.coding == BmpLayout::Coding::Rle4), palette_(palette), control_(control),
          budget_(static_cast<std::uint64_t>(layout.width) * static_cast<std::uint64_t>(layout.height) +
                  2 * static_cast<std::uint64_t>(layout.height) + 64) {}

    void StartPass() { passCodes_ = 0; }

    // Runs the codes from cursor on until they end (end of bitmap, end of the data, past
    // the top row) or move on to row stopRow or beyond. Painting, into band; else noting in
    // starts (one per band of bandRows rows) the cursor where each band begins. Each way
    // is compiled on its own, the loop being all a run-length decode costs.
    template <bool kPaints>
    Stop Run(RleCursor& cursor, int stopRow, RleBand* band, std::vector<RleCursor>* starts, int bandRows) {
        if (cursor.y >= stopRow) return Stop::LeftBand;
        SeekTo(cursor.offset);
        // The loop keeps what it changes in locals, which the band's pixels cannot alias,
        // and looks at the budget and the cancel flag only at the codes it set for that.
        std::uint64_t codes = 0;
        const std::uint64_t allowed = budget_ - std::min(budget_, passCodes_);
        std::uint64_t lookAt = 0;
        int x = cursor.x, y = cursor.y;
        std::uint32_t* row = kPaints ? RowOf(*band, y) : nullptr;
        Stop stop = Stop::Ended;
        for (;;) {
            if (++codes > lookAt) {
                if (codes > allowed) {
                    stop = Stop::TooMuchWork;
                    break;
                }
                if (control_.Cancelled()) {
                    stop = Stop::Cancelled;
                    break;
                }
                lookAt = std::min(allowed, codes + 0xFFFF);
            }
            if (!Ensure(2)) {
                stop = End();
                break;
            }
            const int count = Bytes()[0], value = Bytes()[1];
            at_ += 2;
            const int rowBefore = y;
            if (count > 0) {
                if (kPaints) Paint(row, x, count, value);
                x = std::min(width_, x + count);
            } else if (value == 0) {  // end of line
                x = 0;
                ++y;
            } else if (value == 1) {  // end of bitmap
                break;
            } else if (value == 2) {  // delta
                if (!Ensure(2)) {
                    stop = End();
                    break;
                }
                x = std::min(width_, x + Bytes()[0]);
                y += Bytes()[1];
                at_ += 2;
            } else {  // absolute; a cut shows at the next code
                const std::size_t bytes = rle4_ ? (value + 1) / 2 : value;
                const std::size_t padded = bytes + (bytes & 1);
                if (kPaints) {
                    Ensure(padded);
                    const std::size_t got = std::min(padded, Available());
                    PaintIndices(row, x, std::min<std::size_t>(value, rle4_ ? 2 * got : got));
                }
                Skip(padded);
                x = std::min(width_, x + value);
            }
            if (y == rowBefore) continue;
            if (y >= height_) break;
            lastRow_ = std::max(lastRow_, y);
            if (!kPaints) {
                while (nextStart_ < starts->size() && y >= static_cast<int>(nextStart_) * bandRows) {
                    (*starts)[nextStart_] = RleCursor{Position(), x, y, true};
                    ++nextStart_;
                }
            }
            if (y >= stopRow) {
                stop = Stop::LeftBand;
                break;
            }
            if (kPaints) row = RowOf(*band, y);
        }
        passCodes_ += codes;
        control_.counters.codesRead += codes;
        cursor = RleCursor{Position(), x, y, true};
        return stop;
    }

    // Rows the codes reached, from the bottom.
    int RowsReached() const { return std::min(height_, lastRow_ + 1); }
    std::uint64_t BytesFetched() const { return fetched_; }
    std::size_t HeldBytes() const { return window_.size(); }

private:
    // The codes are read through a window onto the source that holds at least a whole
    // code from at_ on, wherever the data goes on that long.
    static constexpr std::size_t kWindowBytes = 16 * 1024;
    bool Ensure(std::size_t n) { return at_ + n <= length_ || Refill(n); }
    bool Refill(std::size_t n) {
        windowStart_ += at_;
        at_ = length_ = 0;
        if (failed_ || windowStart_ >= source_.Size()) return false;
        if (!source_.ReadAt(windowStart_, window_.data(), window_.size(), length_)) {
            failed_ = true;
            length_ = 0;
        }
        fetched_ += length_;
        return length_ >= n;
    }
    std::size_t Available() const { return length_ - at_; }
    const std::uint8_t* Bytes() const { return window_.data() + at_; }
    std::uint64_t Position() const { return windowStart_ + at_; }
    void Skip(std::size_t n) {
        if (at_ + n <= length_) {
            at_ += n;
        } else {
            windowStart_ += at_ + n;
            at_ = length_ = 0;
        }
    }
    void SeekTo(std::uint64_t offset) {
        if (offset >= windowStart_ && offset <= windowStart_ + length_) {
            at_ = static_cast<std::size_t>(offset - windowStart_);
        } else {
            windowStart_ = offset;
            at_ = length_ = 0;
        }
    }
    Stop End() const { return failed_ ? Stop::CannotRead : Stop::Ended; }

    std::uint32_t* RowOf(RleBand& band, int y) const {
        return band.pixels.data() + static_cast<std::size_t>(y - band.first) * static_cast<std::size_t>(width_);
    }
    // A run of count pixels from x0 on.
    void Paint(std::uint32_t* row, int x0, int count, int value) const {
        const int end = std::min(width_, x0 + count);
        if (!rle4_) {
            const std::uint32_t colour = palette_[static_cast<std::size_t>(value)];
            if (end - x0 == 1) row[x0] = colour;  // the commonest run of noisy pictures
            else for (int x = x0; x < end; ++x) row[x] = colour;
            return;
        }
        const std::uint32_t colours[2] = {palette_[static_cast<std::size_t>(value >> 4)],
                                          palette_[static_cast<std::size_t>(value & 15)]};
        for (int x = x0, i = 0; x < end; ++x, ++i) row[x] = colours[i & 1];
    }
    // The first count indices of an absolute code, at the window's position, from x0 on.
    void PaintIndices(std::uint32_t* row, int x0, std::size_t count) const {
        const std::uint8_t* indices = Bytes();
        const int end = std::min<int>(width_, x0 + static_cast<int>(count));
        for (int x = x0, i = 0; x < end; ++x, ++i)
            row[x] = palette_[rle4_ ? (indices[i / 2] >> ((i & 1) ? 0 : 4)) & 15 : indices[i]];
    }

    ByteSource& source_;
    std::vector<std::uint8_t> window_;
    std::uint64_t windowStart_ = 0;
    std::size_t at_ = 0, length_ = 0;
    std::uint64_t fetched_ = 0;
    bool failed_ = false;
    int width_, height_;
    bool rle4_;
    const Palette& palette_;
    DecodeControl& control_;
    std::uint64_t budget_;
    std::uint64_t passCodes_ = 0;
    std::size_t nextStart_ = 1;  // the first band starts with the data
    int lastRow_ = 0;
};

Failure Stopped(RleDecoder::Stop stop) {
    switch (stop) {
        case RleDecoder::Stop::TooMuchWork: return Failure::TooMuchWork;
        case RleDecoder::Stop::Cancelled: return Failure::Cancelled;
        case RleDecoder::Stop::CannotRead: return Failure::CannotRead;
        default: return Failure::None;
    }
}

Failure DecodeRle(ByteSource& source, const BmpLayout& layout, const Palette& palette, BoxScaler& scaler,
                  DecodeControl& control, std::size_t& held) {
    const int w = layout.width, h = layout.height;
    if (source.Size() < layout.dataOffset + 2) return Failure::Damaged;  // not one code
    const int bandRows = static_cast<int>(std::clamp<std::size_t>(kBandBytes / (4 * static_cast<std::size_t>(w)), 1,
                                                                  static_cast<std::size_t>(h)));
    const int bands = (h + bandRows - 1) / bandRows;
    RleDecoder rle(source, layout, palette, control);
    std::vector<RleCursor> starts(static_cast<std::size_t>(bands));
    starts[0] = RleCursor{layout.dataOffset, 0, 0, true};
    if (bands > 1) {
        RleCursor cursor = starts[0];
        if (const Failure f = Stopped(rle.Run<false>(cursor, h, nullptr, &starts, bandRows)); f != Failure::None) return f;
    }
    RleBand band;
    band.pixels.resize(static_cast<std::size_t>(bandRows) * static_cast<std::size_t>(w));
    held = band.pixels.size() * sizeof(std::uint32_t) + starts.size() * sizeof(RleCursor) + rle.HeldBytes();
    rle.StartPass();
    bool painted = false;  // the band holds more than black
    for (int i = 0; i < bands; ++i) {
        if (control.Cancelled()) return Failure::Cancelled;
        band.first = (bands - 1 - i) * bandRows;
        band.rows = std::min(bandRows, h - band.first);
        RleCursor cursor = starts[static_cast<std::size_t>(bands - 1 - i)];
        if (painted) std::fill(band.pixels.begin(), band.pixels.end(), 0u);
        painted = cursor.set;
        if (cursor.set) {
            const Failure f = Stopped(rle.Run<true>(cursor, band.first + band.rows, &band, nullptr, bandRows));
            if (f != Failure::None) return f;
        }
        for (int r = band.rows - 1; r >= 0; --r)
            scaler.PushRow(reinterpret_cast<const std::uint8_t*>(band.pixels.data() + static_cast<std::size_t>(r) * w));
    }
    control.counters.rowsDecoded += rle.RowsReached();
    control.counters.bytesRead += rle.BytesFetched();
    return Failure::None;
}

Failure Decode(ByteSource& source, const PixelTarget& target, DecodeControl& control) {
    if (!target.pixels || !DecodeSizeAllowed(target.width, target.height)) return Failure::TooLarge;
    BmpLayout layout;
    std::uint64_t fetched = 0;
    const Failure header = ReadLayout(source, layout, fetched);
    control.counters.bytesRead += fetched;
    if (header != Failure::None) return header;

    Palette palette{};
    if (layout.paletteEntries > 0) {
        std::uint8_t entries[256 * 4];
        const std::size_t size = static_cast<std::size_t>(layout.paletteEntries) * layout.paletteEntrySize;
        std::size_t done = 0;
        if (!source.ReadAt(layout.paletteOffset, entries, size, done)) return Failure::CannotRead;
        control.counters.bytesRead += done;
        if (done < size) return Failure::Damaged;  // cut before its pixels
        for (int i = 0; i < layout.paletteEntries; ++i) {
            const std::uint8_t* e = entries + static_cast<std::size_t>(i) * layout.paletteEntrySize;
            palette[static_cast<std::size_t>(i)] = e[0] | (e[1] << 8) | (std::uint32_t{e[2]} << 16);
        }
    }

    BoxScaler scaler(layout.width, layout.height, target.pixels, target.width, target.height);
    std::size_t held = 0;
    Failure failure;
    std::size_t converterBytes = 0;
    if (layout.coding == BmpLayout::Coding::Rle8 || layout.coding == BmpLayout::Coding::Rle4) {
        failure = DecodeRle(source, layout, palette, scaler, control, held);
    } else {
        const RowConverter convert(layout, palette);
        converterBytes = convert.HeldBytes();
        failure = DecodeRows(source, layout, convert, scaler, control, held);
    }
    control.counters.workingBytes = held + converterBytes + sizeof palette + scaler.WorkingBytes();
    if (failure != Failure::None) return failure;
    return scaler.Finished() ? Failure::None : Failure::Damaged;
}

}  // namespace

Failure ReadBmpLayout(ByteSource& source, BmpLayout& layout) {
    std::uint64_t fetched = 0;
    return ReadLayout(source, layout, fetched);
}

Failure DecodeBmp(ByteSource& source, const PictureHeader&, const PixelTarget& target, DecodeControl& control) {
    return Decode(source, target, control);
}

}  // namespace media
