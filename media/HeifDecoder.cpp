// HEIF decoding: libheif reads the container through the byte source. An AVIF's coded
// pictures (its tiles, or the whole picture) go to dav1d straight from their items, a
// HEIC's through libheif's own decode (libde265), each one coded picture at a time, its
// planes as stored, without its transformations. The tiles of one row of the grid are
// decoded side by side on up to four threads (each with the file opened by a libheif
// context of its own), a few of the next row ahead; once a row of tiles is there, its rows
// are turned into colour here (the file's matrix and range, at 8 bits) and go into the box
// scaler, which crops nothing and turns the picture upright as it writes. So a decode holds
// a row of tiles in their planes, never the whole picture in colour; a picture that is no
// grid is held once, in dav1d's planes (libheif would copy them).
#include "media/HeifDecoder.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <dav1d/dav1d.h>
#include <libheif/heif.h>
#include <libheif/heif_items.h>
#include <libheif/heif_properties.h>
#include <libheif/heif_security.h>
#include <libheif/heif_sequences.h>
#include <libheif/heif_tiling.h>

#include "media/BoxScaler.h"
#include "media/Exif.h"

namespace media {

namespace {

// The most threads one decode works on, its own among them.
constexpr unsigned kMaxThreads = 4;
// The EXIF block read for its orientation: its first directory lies near its start.
constexpr std::size_t kMaxExifBytes = 1 << 20;

// --- Threads besides the decoding one, shared by every decode of the process: two
// decodes at once (the picture shown and the one prepared ahead) take no more of them
// between them than one would alone.

std::atomic<unsigned> freeHelpers{kMaxThreads - 1};

// Up to wanted helper threads, as many as are free; given back when it goes.
class Helpers {
public:
    explicit Helpers(unsigned wanted) {
        for (unsigned seen = freeHelpers.load(); seen > 0;) {
            const unsigned take = std::min(seen, wanted);
            if (freeHelpers.compare_exchange_weak(seen, seen - take)) {
                count_ = take;
                break;
            }
        }
    }
    ~Helpers() { freeHelpers += count_; }
    Helpers(const Helpers&) = delete;
    Helpers& operator=(const Helpers&) = delete;
    unsigned Count() const { return count_; }

private:
    unsigned count_ = 0;
};

// --- The container, read through the byte source

// libheif reads a box's fields a few bytes at a time: those reads come from a small buffer,
// larger ones (a tile's data) straight from the source. Once a decode is cancelled every
// read fails, so that a tile under way stops at its next read. One a context, and so one a
// thread.
struct Reader {
    static constexpr std::size_t kBuffer = 4096;

    explicit Reader(ByteSource& s) : source(s) {}
    ByteSource& source;
    const DecodeControl* control = nullptr;  // set once the file is open
    std::int64_t position = 0;
    std::atomic<std::uint64_t> bytesRead{0};  // how far into the source reads reached
    std::atomic<bool> failed{false}, cancelled{false};
    std::uint8_t buffer[kBuffer];
    std::uint64_t bufferStart = 0;
    std::size_t bufferLength = 0;

    bool Fetch(std::uint64_t at, void* out, std::size_t size, std::size_t& done) {
        if (!source.ReadAt(at, out, size, done)) return false;
        for (std::uint64_t end = at + done, seen = bytesRead; end > seen && !bytesRead.compare_exchange_weak(seen, end);) {
        }
        // Fewer bytes than asked before the end: the source failed.
        return done == size || at + done >= source.Size();
    }

    bool ReadAt(std::uint64_t at, std::uint8_t* out, std::size_t size) {
        if (control && control->Cancelled()) {
            cancelled = true;
            return false;
        }
        std::size_t done = 0;
        if (size >= kBuffer) {
            if (!Fetch(at, out, size, done)) failed = true;
            return done == size;
        }
        if (at < bufferStart || at + size > bufferStart + bufferLength) {
            bufferStart = at;
            bufferLength = 0;
            if (!Fetch(at, buffer, kBuffer, bufferLength)) {
                failed = true;
                return false;
            }
        }
        if (at + size > bufferStart + bufferLength) return false;  // the end of the file
        std::memcpy(out, buffer + (at - bufferStart), size);
        return true;
    }

    static std::int64_t Position(void* self) { return static_cast<Reader*>(self)->position; }
    static int Read(void* data, std::size_t size, void* self) {
        auto& r = *static_cast<Reader*>(self);
        if (r.position < 0 || !r.ReadAt(static_cast<std::uint64_t>(r.position), static_cast<std::uint8_t*>(data), size))
            return 1;
        r.position += static_cast<std::int64_t>(size);
        return 0;
    }
    static int Seek(std::int64_t position, void* self) {
        auto& r = *static_cast<Reader*>(self);
        if (position < 0 || static_cast<std::uint64_t>(position) > r.source.Size()) return 1;
        r.position = position;
        return 0;
    }
    static heif_reader_grow_status WaitForSize(std::int64_t size, void* self) {
        const auto& r = *static_cast<Reader*>(self);
        return size >= 0 && static_cast<std::uint64_t>(size) <= r.source.Size() ? heif_reader_grow_status_size_reached
                                                                                : heif_reader_grow_status_size_beyond_eof;
    }
};

// The source as the decoding threads share it, one read at a time (a file source keeps a
// position of its own).
class SharedSource final : public ByteSource {
public:
    explicit SharedSource(ByteSource& source) : source_(source) {}
    std::uint64_t Size() const override { return source_.Size(); }
    bool ReadAt(std::uint64_t offset, void* buffer, std::size_t size, std::size_t& done) override {
        std::lock_guard<std::mutex> lock(mutex_);
        return source_.ReadAt(offset, buffer, size, done);
    }

private:
    ByteSource& source_;
    std::mutex mutex_;
};

// libheif keeps the table for as long as the context reads.
const heif_reader* ReaderTable() {
    static const heif_reader table = [] {
        heif_reader reader{};
        reader.reader_api_version = 1;
        reader.get_position = Reader::Position;
        reader.read = Reader::Read;
        reader.seek = Reader::Seek;
        reader.wait_for_file_size = Reader::WaitForSize;
        return reader;
    }();
    return &table;
}

struct ContextDelete {
    void operator()(heif_context* c) const { heif_context_free(c); }
};
struct HandleDelete {
    void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct ImageDelete {
    void operator()(heif_image* i) const { heif_image_release(i); }
};
struct TrackDelete {
    void operator()(heif_track* t) const { heif_track_release(t); }
};
struct OptionsDelete {
    void operator()(heif_decoding_options* o) const { heif_decoding_options_free(o); }
};
using Context = std::unique_ptr<heif_context, ContextDelete>;
using Handle = std::unique_ptr<heif_image_handle, HandleDelete>;
using Image = std::unique_ptr<heif_image, ImageDelete>;

// What a libheif error means for the show.
Failure FailureOf(const heif_error& error, const Reader& reader) {
    if (reader.cancelled) return Failure::Cancelled;
    if (reader.failed) return Failure::CannotRead;
    switch (error.code) {
    case heif_error_Ok: return Failure::None;
    case heif_error_Memory_allocation_error: return Failure::TooLarge;
    case heif_error_Unsupported_filetype:
    case heif_error_Unsupported_feature: return Failure::NotAPicture;
    default: break;
    }
    if (error.subcode == heif_suberror_Security_limit_exceeded) return Failure::TooLarge;
    if (error.subcode == heif_suberror_Unsupported_codec) return Failure::NotAPicture;
    return Failure::Damaged;
}

// --- Orientation: the container's transformations, in order, as one of the eight

// displayed = flip(transpose(stored)): the eight ways a picture can be turned.
struct Turn {
    bool transpose = false, flipX = false, flipY = false;
};

// this, then next.
Turn Then(const Turn& first, const Turn& next) {
    Turn t;
    t.transpose = first.transpose != next.transpose;
    // A transpose after a flip flips the other axis.
    t.flipX = next.flipX != (next.transpose ? first.flipY : first.flipX);
    t.flipY = next.flipY != (next.transpose ? first.flipX : first.flipY);
    return t;
}

Turn FromExif(int orientation) {
    switch (orientation) {
    case 2: return {false, true, false};
    case 3: return {false, true, true};
    case 4: return {false, false, true};
    case 5: return {true, false, false};
    case 6: return {true, true, false};
    case 7: return {true, true, true};
    case 8: return {true, false, true};
    default: return {};
    }
}

int ToExif(const Turn& t) {
    for (int o = 1; o <= 8; ++o) {
        const Turn e = FromExif(o);
        if (e.transpose == t.transpose && e.flipX == t.flipX && e.flipY == t.flipY) return o;
    }
    return 1;
}

// Who decodes the coded pictures: dav1d, from the items' data (AV1: a picture, a grid of
// them, a sequence's frame), or libheif (HEVC through libde265, and AV1 laid out in ways
// the first does not take: an alpha tiled otherwise than its picture, derived pictures).
enum class Codec { Av1, Libheif };

// Where a picture is decoded from and how it is drawn.
struct Layout {
    Codec codec = Codec::Libheif;
    // The stored picture: a grid of tiles (a picture that is no grid is one tile).
    int width = 0, height = 0;
    int columns = 1, rows = 1, tileWidth = 0, tileHeight = 0;
    bool grid = false;  // AV1: the tiles are items of a grid, else the picture's own item
    // AV1: its alpha, an item of the picture's size or a grid of the same tiles.
    bool alpha = false, premultiplied = false;
    // The part of it that is shown (its clean aperture), in stored coordinates.
    int cropLeft = 0, cropTop = 0, cropWidth = 0, cropHeight = 0;
    int orientation = 1;
    // The decoded planes' bytes of one tile, for the memory limit.
    std::uint64_t tileBytes = 0;
    // The picture's own colour description (its 'colr' box), which stands for its tiles';
    // matrix < 0 when it has none, and each tile's codec tells.
    int matrix = -1, primaries = 2;
    bool fullRange = true;
    bool sequence = false;  // no primary picture: a sequence's first frame
};

// Everything a decode needs open.
struct Opened {
    Context context;
    Handle handle;                                   // the primary picture
    Handle alpha;                                    // AV1: its alpha
    std::unique_ptr<heif_track, TrackDelete> track;  // or a sequence's first visual track
    Layout layout;
};

std::uint64_t PlaneBytes(std::uint64_t pixels, int bits, heif_chroma chroma, bool alpha) {
    const std::uint64_t sample = bits > 8 ? 2 : 1;
    std::uint64_t planes4 = 12;  // quarter planes: 4:4:4 has three whole ones
    if (chroma == heif_chroma_420) planes4 = 6;
    if (chroma == heif_chroma_422) planes4 = 8;
    if (chroma == heif_chroma_monochrome) planes4 = 4;
    if (alpha) planes4 += 4;
    return pixels * sample * planes4 / 4;
}

// The transformations of the item, applied in their order to the stored picture; an EXIF
// orientation only where there is no rotation and no mirror (a file that has both says the
// same twice, as phones write it).
Failure ReadTransformations(heif_context* context, heif_image_handle* handle, Layout& l) {
    const heif_item_id id = heif_image_handle_get_item_id(handle);
    heif_property_id properties[8];
    const int count = std::min(heif_item_get_transformation_properties(context, id, properties, 8), 8);
    Turn turn;
    bool turned = false;
    // The crop as it stands in the picture turned so far.
    for (int i = 0; i < count; ++i) {
        const heif_item_property_type type = heif_item_get_property_type(context, id, properties[i]);
        if (type == heif_item_property_type_transform_rotation) {
            const int ccw = heif_item_get_property_transform_rotation_ccw(context, id, properties[i]);
            const int exif = ccw == 90 ? 8 : ccw == 180 ? 3 : ccw == 270 ? 6 : 1;
            turn = Then(turn, FromExif(exif));
            turned = true;
        } else if (type == heif_item_property_type_transform_mirror) {
            const heif_transform_mirror_direction d = heif_item_get_property_transform_mirror(context, id, properties[i]);
            if (d == heif_transform_mirror_direction_horizontal) turn = Then(turn, FromExif(2));
            if (d == heif_transform_mirror_direction_vertical) turn = Then(turn, FromExif(4));
            turned = true;
        } else if (type == heif_item_property_type_transform_crop) {
            // The crop's borders in the turned picture, back to stored coordinates.
            const int shownWidth = turn.transpose ? l.cropHeight : l.cropWidth;
            const int shownHeight = turn.transpose ? l.cropWidth : l.cropHeight;
            int left = 0, top = 0, right = 0, bottom = 0;
            heif_item_get_property_transform_crop_borders(context, id, properties[i], shownWidth, shownHeight, &left,
                                                          &top, &right, &bottom);
            left = std::max(left, 0);
            top = std::max(top, 0);
            right = std::max(right, 0);
            bottom = std::max(bottom, 0);
            if (static_cast<std::int64_t>(left) + right >= shownWidth ||
                static_cast<std::int64_t>(top) + bottom >= shownHeight)
                return Failure::Damaged;
            // Undo the flips, then the transpose.
            if (turn.flipX) std::swap(left, right);
            if (turn.flipY) std::swap(top, bottom);
            if (turn.transpose) {
                std::swap(left, top);
                std::swap(right, bottom);
            }
            l.cropLeft += left;
            l.cropTop += top;
            l.cropWidth -= left + right;
            l.cropHeight -= top + bottom;
        }
    }
    if (!turned) {
        heif_item_id exif = 0;
        if (heif_image_handle_get_list_of_metadata_block_IDs(handle, "Exif", &exif, 1) == 1) {
            const std::size_t size = heif_image_handle_get_metadata_size(handle, exif);
            if (size > 4 && size <= kMaxExifBytes) {
                std::vector<std::uint8_t> block(size);
                if (heif_image_handle_get_metadata(handle, exif, block.data()).code == heif_error_Ok) {
                    // The block starts with the offset of its TIFF header after those 4 bytes.
                    const std::uint32_t offset = (std::uint32_t{block[0]} << 24) | (std::uint32_t{block[1]} << 16) |
                                                 (std::uint32_t{block[2]} << 8) | block[3];
                    if (offset < size - 4)
                        turn = FromExif(ExifOrientation(block.data() + 4 + offset, size - 4 - offset));
                }
            }
        }
    }
    l.orientation = ToExif(turn);
    return Failure::None;
}

// --- AV1 through dav1d

// A picture dav1d decoded, released with it.
class Av1Picture {
public:
    Av1Picture() = default;
    Av1Picture(Av1Picture&& o) noexcept : picture_(o.picture_), held_(o.held_) { o.held_ = false; }
    Av1Picture& operator=(Av1Picture&& o) noexcept {
        if (this != &o) {
            Release();
            picture_ = o.picture_;
            held_ = o.held_;
            o.held_ = false;
        }
        return *this;
    }
    Av1Picture(const Av1Picture&) = delete;
    Av1Picture& operator=(const Av1Picture&) = delete;
    ~Av1Picture() { Release(); }

    bool Held() const { return held_; }
    const Dav1dPicture& Get() const { return picture_; }
    Dav1dPicture* Fill() {
        Release();
        std::memset(&picture_, 0, sizeof picture_);
        return &picture_;
    }
    void Filled() { held_ = true; }

private:
    void Release() {
        if (held_) dav1d_picture_unref(&picture_);
        held_ = false;
    }
    Dav1dPicture picture_{};
    bool held_ = false;
};

// One thread's AV1 decoder, opened at its first picture and used for each it decodes: a
// coded picture at a time, nothing held between them but the decoder itself.
class Av1Decoder {
public:
    Av1Decoder() = default;
    Av1Decoder(const Av1Decoder&) = delete;
    Av1Decoder& operator=(const Av1Decoder&) = delete;
    ~Av1Decoder() {
        if (context_) dav1d_close(&context_);
    }

    // Decodes data (one temporal unit, which dav1d releases through release(cookie)) to
    // a picture of at most maxPixels, on threads threads.
    Failure Decode(const std::uint8_t* data, std::size_t size, void (*release)(const std::uint8_t*, void*),
                   void* cookie, unsigned threads, unsigned maxPixels, Av1Picture& out) {
        Dav1dData in{};
        if (dav1d_data_wrap(&in, data, size, release, cookie) < 0) {
            release(data, cookie);
            return Failure::TooLarge;
        }
        if (!context_) {
            Dav1dSettings settings;
            dav1d_default_settings(&settings);
            settings.n_threads = static_cast<int>(std::max(1u, threads));
            // One frame at a time: more in flight would keep every coefficient of each.
            settings.max_frame_delay = 1;
            // Film grain would take a second picture; the fitted picture averages it out.
            settings.apply_grain = 0;
            settings.all_layers = 0;  // the highest spatial layer alone
            settings.frame_size_limit = maxPixels;
            if (dav1d_open(&context_, &settings) < 0) {
                context_ = nullptr;
                dav1d_data_unref(&in);
                return Failure::TooLarge;
            }
        } else {
            dav1d_flush(context_);
        }
        Failure failure = Failure::Damaged;
        for (;;) {
            if (in.sz > 0) {
                const int sent = dav1d_send_data(context_, &in);
                if (sent < 0 && sent != DAV1D_ERR(EAGAIN)) {
                    failure = sent == DAV1D_ERR(ENOMEM) ? Failure::TooLarge : Failure::Damaged;
                    break;
                }
            }
            const int got = dav1d_get_picture(context_, out.Fill());
            if (got == 0) {
                out.Filled();
                failure = Failure::None;
                break;
            }
            if (got != DAV1D_ERR(EAGAIN)) {
                failure = got == DAV1D_ERR(ENOMEM) ? Failure::TooLarge : Failure::Damaged;
                break;
            }
            if (in.sz == 0) break;  // all of it taken and no picture shown
        }
        dav1d_data_unref(&in);
        return failure;
    }

private:
    Dav1dContext* context_ = nullptr;
};

// An item's data (an AV1 picture's temporal unit), read through the context's reader, to
// dav1d, which lets it go.
Failure DecodeItem(heif_context* context, heif_item_id item, Reader& reader, Av1Decoder& decoder,
                   unsigned threads, unsigned maxPixels, Av1Picture& out) {
    std::uint8_t* data = nullptr;
    std::size_t size = 0;
    if (const heif_error e = heif_item_get_item_data(context, item, nullptr, &data, &size); e.code) {
        heif_release_item_data(context, &data);
        return FailureOf(e, reader);
    }
    auto release = [](const std::uint8_t* bytes, void*) {
        auto* owned = const_cast<std::uint8_t*>(bytes);
        heif_release_item_data(nullptr, &owned);
    };
    return decoder.Decode(data, size, release, nullptr, threads, maxPixels, out);
}

// A sequence's next frame, the same way.
Failure DecodeSample(heif_track* track, Reader& reader, Av1Decoder& decoder, unsigned threads, unsigned maxPixels,
                     Av1Picture& out) {
    heif_raw_sequence_sample* sample = nullptr;
    if (const heif_error e = heif_track_get_next_raw_sequence_sample(track, &sample); e.code) {
        heif_raw_sequence_sample_release(sample);
        return FailureOf(e, reader);
    }
    std::size_t size = 0;
    const std::uint8_t* data = heif_raw_sequence_sample_get_data(sample, &size);
    auto release = [](const std::uint8_t*, void* cookie) {
        heif_raw_sequence_sample_release(static_cast<heif_raw_sequence_sample*>(cookie));
    };
    return decoder.Decode(data, size, release, sample, threads, maxPixels, out);
}

// The bytes dav1d's planes of a picture take: its sides rounded up to 128, the chroma as
// its subsampling says.
std::uint64_t Av1PlaneBytes(std::uint64_t width, std::uint64_t height, int bits, heif_chroma chroma, bool alpha) {
    return PlaneBytes(((width + 127) & ~std::uint64_t{127}) * ((height + 127) & ~std::uint64_t{127}), bits, chroma,
                      alpha);
}

// The alpha item of an AV1 picture, when it has one (0 when not).
heif_item_id AlphaItem(heif_image_handle* handle) {
    constexpr int kMost = 32;
    heif_item_id all[kMost], others[kMost];
    const int count = heif_image_handle_get_list_of_auxiliary_image_IDs(handle, 0, all, kMost);
    const int otherCount =
        heif_image_handle_get_list_of_auxiliary_image_IDs(handle, LIBHEIF_AUX_IMAGE_FILTER_OMIT_ALPHA, others, kMost);
    for (int i = 0; i < count; ++i)
        if (std::find(others, others + otherCount, all[i]) == others + otherCount) return all[i];
    return 0;
}

// Whether dav1d takes the primary picture straight from its items: an AV1 picture, or a
// grid of them, whose alpha (if any) is an AV1 picture of its size or a grid of its
// tiles. Sets up the alpha's handle.
bool TakenByDav1d(heif_context* context, Opened& o, const heif_image_tiling& tiling) {
    heif_image_handle* handle = o.handle.get();
    Layout& l = o.layout;
    const heif_item_id id = heif_image_handle_get_item_id(handle);
    const std::uint32_t type = heif_item_get_item_type(context, id);
    l.grid = type == heif_item_type_grid;
    if (l.grid) {
        heif_item_id first = 0;
        if (heif_image_handle_get_grid_image_tile_id(handle, 0, 0, 0, &first).code ||
            heif_item_get_item_type(context, first) != heif_item_type_av01)
            return false;
    } else if (type != heif_item_type_av01) {
        return false;
    }
    if (!heif_image_handle_has_alpha_channel(handle)) return true;
    const heif_item_id alphaId = AlphaItem(handle);
    heif_image_handle* alpha = nullptr;
    if (!alphaId || heif_image_handle_get_auxiliary_image_handle(handle, alphaId, &alpha).code) return false;
    o.alpha.reset(alpha);
    const std::uint32_t alphaType = heif_item_get_item_type(context, alphaId);
    heif_image_tiling alphaTiling{};
    if (heif_image_handle_get_image_tiling(alpha, 0, &alphaTiling).code) return false;
    if (l.grid) {
        heif_item_id first = 0;
        if (alphaType != heif_item_type_grid || heif_image_handle_get_grid_image_tile_id(alpha, 0, 0, 0, &first).code ||
            heif_item_get_item_type(context, first) != heif_item_type_av01)
            return false;
    } else if (alphaType != heif_item_type_av01) {
        return false;
    }
    if (alphaTiling.num_columns != tiling.num_columns || alphaTiling.num_rows != tiling.num_rows ||
        alphaTiling.tile_width != tiling.tile_width || alphaTiling.tile_height != tiling.tile_height)
        return false;
    l.alpha = true;
    l.premultiplied = heif_image_handle_is_premultiplied_alpha(handle) != 0;
    return true;
}

// Lets go of the file: the handles first, which keep their context.
void Close(Opened& o) {
    o.track.reset();
    o.alpha.reset();
    o.handle.reset();
    o.context.reset();
}

// Opens the file and lays out its primary picture (or its first frame), checked against
// the limits.
Failure Open(Reader& reader, Opened& o) {
    Close(o);
    o.context.reset(heif_context_alloc());
    o.layout = Layout{};
    reader.position = 0;  // libheif reads from where the reader stands
    if (!o.context) return Failure::TooLarge;
    heif_context_set_max_decoding_threads(o.context.get(), 0);
    heif_security_limits limits = *heif_get_global_security_limits();
    limits.max_number_of_tiles = kHeifMaxTiles;
    limits.max_memory_block_size = MaxPictureBytes / 2;
    limits.max_total_memory = MaxPictureBytes * 2;
    limits.max_color_profile_size = 4 << 20;
    heif_context_set_security_limits(o.context.get(), &limits);

    if (const heif_error e = heif_context_read_from_reader(o.context.get(), ReaderTable(), &reader, nullptr); e.code)
        return FailureOf(e, reader);

    Layout& l = o.layout;
    heif_image_handle* handle = nullptr;
    if (heif_context_get_primary_image_handle(o.context.get(), &handle).code == heif_error_Ok) {
        o.handle.reset(handle);
        heif_image_tiling tiling{};
        if (const heif_error e = heif_image_handle_get_image_tiling(handle, 0, &tiling); e.code)
            return FailureOf(e, reader);
        if (tiling.num_columns == 0 || tiling.num_rows == 0 || tiling.tile_width == 0 || tiling.tile_height == 0 ||
            tiling.image_width == 0 || tiling.image_height == 0 || tiling.number_of_extra_dimensions != 0)
            return Failure::Damaged;
        const std::uint64_t tiles = std::uint64_t{tiling.num_columns} * tiling.num_rows;
        const std::uint64_t tilePixels = std::uint64_t{tiling.tile_width} * tiling.tile_height;
        const std::uint64_t pixels = std::uint64_t{tiling.image_width} * tiling.image_height;
        if (tiles > kHeifMaxTiles || tilePixels > kHeifMaxTilePixels) return Failure::TooLarge;
        if (tiles * tilePixels > kHeifMaxCodedPixels) return Failure::TooMuchWork;
        if (pixels > kHeifMaxCodedPixels || tiling.image_width > 0x7fffffffu / 2 ||
            tiling.image_height > 0x7fffffffu / 2)
            return Failure::TooLarge;
        // The tiles must cover the picture.
        if (std::uint64_t{tiling.num_columns} * tiling.tile_width < tiling.image_width ||
            std::uint64_t{tiling.num_rows} * tiling.tile_height < tiling.image_height)
            return Failure::Damaged;
        l.width = static_cast<int>(tiling.image_width);
        l.height = static_cast<int>(tiling.image_height);
        l.columns = static_cast<int>(tiling.num_columns);
        l.rows = static_cast<int>(tiling.num_rows);
        l.tileWidth = static_cast<int>(tiling.tile_width);
        l.tileHeight = static_cast<int>(tiling.tile_height);
        heif_colorspace colorspace = heif_colorspace_undefined;
        heif_chroma chroma = heif_chroma_444;
        heif_image_handle_get_preferred_decoding_colorspace(handle, &colorspace, &chroma);
        heif_color_profile_nclx* nclx = nullptr;
        if (heif_image_handle_get_nclx_color_profile(handle, &nclx).code == heif_error_Ok && nclx) {
            l.matrix = nclx->matrix_coefficients;
            l.primaries = nclx->color_primaries;
            l.fullRange = nclx->full_range_flag != 0;
        }
        heif_nclx_color_profile_free(nclx);
        const int bits = std::max(heif_image_handle_get_luma_bits_per_pixel(handle),
                                  heif_image_handle_get_chroma_bits_per_pixel(handle));
        if (TakenByDav1d(o.context.get(), o, tiling)) {
            l.codec = Codec::Av1;
            l.tileBytes = Av1PlaneBytes(tiling.tile_width, tiling.tile_height, bits, chroma, l.alpha);
        } else {
            l.tileBytes = PlaneBytes(tilePixels, bits, chroma, heif_image_handle_has_alpha_channel(handle) != 0);
        }
    } else if (heif_context_has_sequence(o.context.get())) {
        o.track.reset(heif_context_get_track(o.context.get(), 0));
        std::uint16_t w = 0, h = 0;
        if (!o.track || heif_track_get_image_resolution(o.track.get(), &w, &h).code || w == 0 || h == 0)
            return Failure::Damaged;
        if (std::uint64_t{w} * h > kHeifMaxTilePixels) return Failure::TooLarge;
        l.sequence = true;
        l.width = l.tileWidth = w;
        l.height = l.tileHeight = h;
        // Assumed 4:4:4 at 16 bits (with alpha, through libheif): the codec's bit depth is
        // known only once decoded.
        if (heif_track_get_sample_entry_type_of_first_cluster(o.track.get()) == heif_item_type_av01) {
            l.codec = Codec::Av1;
            l.tileBytes = Av1PlaneBytes(w, h, 16, heif_chroma_444, false);
        } else {
            l.tileBytes = PlaneBytes(std::uint64_t{w} * h, 16, heif_chroma_444, true);
        }
    } else {
        return Failure::Damaged;
    }
    l.cropWidth = l.width;
    l.cropHeight = l.height;
    if (o.handle) {
        if (const Failure f = ReadTransformations(o.context.get(), o.handle.get(), l); f != Failure::None) return f;
    }
    if (std::uint64_t(l.cropWidth) * std::uint64_t(l.cropHeight) > kHeifMaxPixels) return Failure::TooLarge;
    // A row of tiles and those decoded ahead; a single picture is held once by dav1d, twice
    // through libheif (the codec's copy and libheif's).
    const std::uint64_t tiles = static_cast<std::uint64_t>(l.columns) * l.rows;
    const std::uint64_t held = tiles > 1 ? std::min<std::uint64_t>(tiles, l.columns + kMaxThreads)
                                         : l.codec == Codec::Av1 ? 1 : 2;
    if (l.tileBytes * held > MaxPictureBytes) return Failure::TooLarge;
    return Failure::None;
}

// --- Colour: a decoded tile's planes, a row at a time, to B,G,R,X

// The luma and colour weights of a matrix (H.273's matrix_coefficients); false for the
// identity (G, B, R stored as they are) and YCgCo, which have none.
bool Weights(int matrix, int primaries, double& kr, double& kb) {
    switch (matrix) {
    case 1: kr = 0.2126; kb = 0.0722; return true;
    case 4: kr = 0.30; kb = 0.11; return true;
    case 7: kr = 0.212; kb = 0.087; return true;
    case 9:
    case 10: kr = 0.2627; kb = 0.0593; return true;
    case 12:
    case 13: {
        // From the primaries' chromaticities (x, y of red, green, blue, white).
        struct Chromaticities { double xr, yr, xg, yg, xb, yb, xw, yw; };
        Chromaticities c{0.64, 0.33, 0.30, 0.60, 0.15, 0.06, 0.3127, 0.3290};  // BT.709
        switch (primaries) {
        case 5: c = {0.64, 0.33, 0.29, 0.60, 0.15, 0.06, 0.3127, 0.3290}; break;
        case 6:
        case 7: c = {0.630, 0.340, 0.310, 0.595, 0.155, 0.070, 0.3127, 0.3290}; break;
        case 9: c = {0.708, 0.292, 0.170, 0.797, 0.131, 0.046, 0.3127, 0.3290}; break;
        case 11: c = {0.680, 0.320, 0.265, 0.690, 0.150, 0.060, 0.314, 0.351}; break;
        case 12: c = {0.680, 0.320, 0.265, 0.690, 0.150, 0.060, 0.3127, 0.3290}; break;
        default: break;
        }
        const double zr = 1 - (c.xr + c.yr), zg = 1 - (c.xg + c.yg), zb = 1 - (c.xb + c.yb), zw = 1 - (c.xw + c.yw);
        const double denom = c.yw * (c.xr * (c.yg * zb - c.yb * zg) + c.xg * (c.yb * zr - c.yr * zb) +
                                     c.xb * (c.yr * zg - c.yg * zr));
        if (denom == 0) break;
        kr = c.yr * (c.xw * (c.yg * zb - c.yb * zg) + c.yw * (c.xb * zg - c.xg * zb) + zw * (c.xg * c.yb - c.xb * c.yg)) / denom;
        kb = c.yb * (c.xw * (c.yr * zg - c.yg * zr) + c.yw * (c.xg * zr - c.xr * zg) + zw * (c.xr * c.yg - c.xg * c.yr)) / denom;
        return true;
    }
    default: break;
    }
    kr = 0.299;  // BT.601, also where the file says nothing
    kb = 0.114;
    return true;
}

// One decoded tile and how its samples become colour: every output channel is
// (sum of weight * (sample - offset) + round) >> 16, clamped to 0..255.
class Tile {
public:
    // libheif's planes. False when they are of a kind this does not read. The colour
    // description is the layout's, or else the tile's own.
    bool Take(heif_image* image, const Layout& layout) {
        image_.reset(image);
        width_ = heif_image_get_primary_width(image);
        height_ = heif_image_get_primary_height(image);
        const heif_colorspace space = heif_image_get_colorspace(image);
        const heif_chroma chroma = heif_image_get_chroma_format(image);
        if (width_ <= 0 || height_ <= 0) return false;
        if (space == heif_colorspace_monochrome) {
            kind_ = Kind::Grey;
            if (!Plane(heif_channel_Y, planes_[0])) return false;
        } else if (space == heif_colorspace_YCbCr) {
            if (chroma != heif_chroma_420 && chroma != heif_chroma_422 && chroma != heif_chroma_444) return false;
            shiftX_ = chroma == heif_chroma_444 ? 0 : 1;
            shiftY_ = chroma == heif_chroma_420 ? 1 : 0;
            if (!Plane(heif_channel_Y, planes_[0]) || !Plane(heif_channel_Cb, planes_[1]) ||
                !Plane(heif_channel_Cr, planes_[2]))
                return false;
            kind_ = Kind::YCbCr;
        } else if (space == heif_colorspace_RGB && (chroma == heif_chroma_444 || chroma == heif_chroma_planar)) {
            kind_ = Kind::Rgb;
            // Kept in the order the Y, Cb, Cr planes are used: G, B, R.
            if (!Plane(heif_channel_G, planes_[0]) || !Plane(heif_channel_B, planes_[1]) ||
                !Plane(heif_channel_R, planes_[2]))
                return false;
        } else {
            return false;
        }
        hasAlpha_ = heif_image_has_channel(image, heif_channel_Alpha) && Plane(heif_channel_Alpha, alpha_) &&
                    alpha_.width >= width_ && alpha_.height >= height_;
        premultiplied_ = heif_image_is_premultiplied_alpha(image) != 0;
        int matrix = layout.matrix, primaries = layout.primaries;
        bool full = layout.fullRange;
        if (matrix < 0) {
            matrix = 2;
            heif_color_profile_nclx* nclx = nullptr;
            if (heif_image_get_nclx_color_profile(image, &nclx).code == heif_error_Ok && nclx) {
                matrix = nclx->matrix_coefficients;
                primaries = nclx->color_primaries;
                full = nclx->full_range_flag != 0;
            }
            heif_nclx_color_profile_free(nclx);
        }
        return Check() && (Coefficients(matrix, primaries, full), true);
    }

    // dav1d's planes (and its alpha's, when it has one), the same way; a colour description
    // the layout lacks is the sequence header's.
    bool Take(Av1Picture colour, Av1Picture alpha, const Layout& layout) {
        colour_ = std::move(colour);
        alphaPicture_ = std::move(alpha);
        const Dav1dPicture& p = colour_.Get();
        width_ = p.p.w;
        height_ = p.p.h;
        if (width_ <= 0 || height_ <= 0) return false;
        auto plane = [](const Dav1dPicture& from, int c, int shiftX, int shiftY, PlaneView& v) {
            v.data = static_cast<const std::uint8_t*>(from.data[c]);
            if (!v.data || from.stride[c > 0] <= 0) return false;
            v.stride = static_cast<std::size_t>(from.stride[c > 0]);
            v.width = (from.p.w + shiftX) >> shiftX;
            v.height = (from.p.h + shiftY) >> shiftY;
            v.bits = from.p.bpc;
            return true;
        };
        if (p.p.layout == DAV1D_PIXEL_LAYOUT_I400) {
            kind_ = Kind::Grey;
            if (!plane(p, 0, 0, 0, planes_[0])) return false;
        } else {
            kind_ = Kind::YCbCr;
            shiftX_ = p.p.layout == DAV1D_PIXEL_LAYOUT_I444 ? 0 : 1;
            shiftY_ = p.p.layout == DAV1D_PIXEL_LAYOUT_I420 ? 1 : 0;
            if (!plane(p, 0, 0, 0, planes_[0]) || !plane(p, 1, shiftX_, shiftY_, planes_[1]) ||
                !plane(p, 2, shiftX_, shiftY_, planes_[2]))
                return false;
        }
        if (alphaPicture_.Held()) {
            const Dav1dPicture& a = alphaPicture_.Get();
            hasAlpha_ = plane(a, 0, 0, 0, alpha_) && alpha_.width >= width_ && alpha_.height >= height_;
            // A limited range alpha (as its sequence header may say) spans 16 to 235 at 8 bits.
            if (hasAlpha_ && a.seq_hdr && !a.seq_hdr->color_range) alphaLimited_ = true;
        }
        premultiplied_ = layout.premultiplied;
        int matrix = layout.matrix, primaries = layout.primaries;
        bool full = layout.fullRange;
        if (matrix < 0) {
            matrix = p.seq_hdr ? p.seq_hdr->mtrx : 2;
            primaries = p.seq_hdr ? p.seq_hdr->pri : 2;
            full = p.seq_hdr && p.seq_hdr->color_range;
        }
        return Check() && (Coefficients(matrix, primaries, full), true);
    }

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Wide() const { return planes_[0].bits > 8; }

    // Pixels x0 .. x0 + count of row y, as B,G,R,X.
    void Row(int y, int x0, int count, std::uint8_t* out) const {
        if (Wide())
            RowOf<std::uint16_t>(y, x0, count, out);
        else
            RowOf<std::uint8_t>(y, x0, count, out);
    }

    std::size_t Bytes() const {
        std::size_t n = 0;
        for (const PlaneView& p : planes_) n += p.stride * static_cast<std::size_t>(p.height);
        return n + alpha_.stride * static_cast<std::size_t>(alpha_.height);
    }

private:
    enum class Kind { Grey, YCbCr, Rgb };
    struct PlaneView {
        const std::uint8_t* data = nullptr;
        std::size_t stride = 0;
        int width = 0, height = 0, bits = 0;
    };

    bool Plane(heif_channel channel, PlaneView& p) const {
        p.data = heif_image_get_plane_readonly2(image_.get(), channel, &p.stride);
        p.width = heif_image_get_width(image_.get(), channel);
        p.height = heif_image_get_height(image_.get(), channel);
        p.bits = heif_image_get_bits_per_pixel_range(image_.get(), channel);
        const int storage = heif_image_get_bits_per_pixel(image_.get(), channel);
        return p.data && p.width > 0 && p.height > 0 && p.bits >= 1 && p.bits <= 16 && storage == (p.bits > 8 ? 16 : 8);
    }

    // The planes cover the picture, all at one depth.
    bool Check() const {
        const int planes = kind_ == Kind::Grey ? 1 : 3;
        for (int c = 0; c < planes; ++c) {
            const PlaneView& p = planes_[c];
            if (p.bits != planes_[0].bits || p.bits < 1 || p.bits > 16) return false;
            const int shiftX = c == 0 || kind_ == Kind::Rgb ? 0 : shiftX_;
            const int shiftY = c == 0 || kind_ == Kind::Rgb ? 0 : shiftY_;
            if (p.width < (width_ + shiftX) >> shiftX || p.height < (height_ + shiftY) >> shiftY) return false;
        }
        return !hasAlpha_ || (alpha_.bits >= 1 && alpha_.bits <= 16);
    }

    void Coefficients(int matrix, int primaries, bool full) {
        const int bits = planes_[0].bits;
        const double top = static_cast<double>((1 << bits) - 1);
        // Luma (and each channel of the identity) from its range to 0..255; colour
        // differences from theirs to -0.5..0.5 times 255.
        const double scale = 1 << (bits - 8 > 0 ? bits - 8 : 0);
        const double lumaOffset = full ? 0 : 16 * scale;
        const double lumaScale = full ? 255.0 / top : 255.0 / (219 * scale);
        const double chromaScale = full ? 255.0 / top : 255.0 / (224 * scale);
        offset_[0] = static_cast<int>(lumaOffset);
        offset_[1] = offset_[2] = 1 << (bits - 1);
        auto fixed = [](double v) { return static_cast<int>(std::lround(v * 65536)); };
        std::memset(weights_, 0, sizeof weights_);
        // Rows: R, G, B; columns: Y (or G), Cb (or B), Cr (or R).
        if (kind_ == Kind::Grey) {
            weights_[0][0] = weights_[1][0] = weights_[2][0] = fixed(lumaScale);
        } else if (kind_ == Kind::Rgb || matrix == 0) {
            // Each plane a channel of its own, scaled as luma.
            offset_[1] = offset_[2] = offset_[0];
            weights_[0][2] = weights_[1][0] = weights_[2][1] = fixed(lumaScale);
        } else if (matrix == 8) {
            // YCgCo: Cb holds Cg, Cr holds Co.
            weights_[0][0] = weights_[1][0] = weights_[2][0] = fixed(lumaScale);
            weights_[0][1] = fixed(-chromaScale);
            weights_[0][2] = fixed(chromaScale);
            weights_[1][1] = fixed(chromaScale);
            weights_[2][1] = fixed(-chromaScale);
            weights_[2][2] = fixed(-chromaScale);
        } else {
            double kr = 0, kb = 0;
            Weights(matrix, primaries, kr, kb);
            const double kg = 1 - kr - kb;
            weights_[0][0] = weights_[1][0] = weights_[2][0] = fixed(lumaScale);
            weights_[0][2] = fixed(2 * (1 - kr) * chromaScale);
            weights_[1][1] = fixed(-2 * kb * (1 - kb) / kg * chromaScale);
            weights_[1][2] = fixed(-2 * kr * (1 - kr) / kg * chromaScale);
            weights_[2][1] = fixed(2 * (1 - kb) * chromaScale);
        }
        if (hasAlpha_) {
            const unsigned step = 1u << (alpha_.bits > 8 ? alpha_.bits - 8 : 0);
            alphaLow_ = alphaLimited_ ? 16 * step : 0;
            alphaHigh_ = alphaLimited_ ? 235 * step : (1u << alpha_.bits) - 1;
        }
    }

    template <typename Sample>
    static const Sample* RowPointer(const PlaneView& p, int y) {
        return reinterpret_cast<const Sample*>(p.data + p.stride * static_cast<std::size_t>(y));
    }

    static std::uint8_t Clamp(int v) { return static_cast<std::uint8_t>(std::clamp((v + 32768) >> 16, 0, 255)); }

    template <typename Sample>
    void RowOf(int y, int x0, int count, std::uint8_t* out) const {
        const Sample* s0 = RowPointer<Sample>(planes_[0], y);
        const Sample* s1 = kind_ == Kind::Grey ? s0 : RowPointer<Sample>(planes_[1], y >> shiftY_);
        const Sample* s2 = kind_ == Kind::Grey ? s0 : RowPointer<Sample>(planes_[2], y >> shiftY_);
        const auto& w = weights_;
        for (int i = 0; i < count; ++i, out += 4) {
            const int x = x0 + i;
            const int a = static_cast<int>(s0[x]) - offset_[0];
            const int b = kind_ == Kind::Grey ? 0 : static_cast<int>(s1[x >> shiftX_]) - offset_[1];
            const int c = kind_ == Kind::Grey ? 0 : static_cast<int>(s2[x >> shiftX_]) - offset_[2];
            out[2] = Clamp(w[0][0] * a + w[0][1] * b + w[0][2] * c);
            out[1] = Clamp(w[1][0] * a + w[1][1] * b + w[1][2] * c);
            out[0] = Clamp(w[2][0] * a + w[2][1] * b + w[2][2] * c);
            out[3] = 0;
        }
        if (!hasAlpha_) return;
        out -= 4 * static_cast<std::size_t>(count);
        const bool wideAlpha = alpha_.bits > 8;
        const unsigned span = alphaHigh_ - alphaLow_;
        for (int i = 0; i < count; ++i, out += 4) {
            const int x = x0 + i;
            const unsigned raw = wideAlpha ? RowPointer<std::uint16_t>(alpha_, y)[x] : RowPointer<std::uint8_t>(alpha_, y)[x];
            const unsigned alpha = ((std::clamp(raw, alphaLow_, alphaHigh_) - alphaLow_) * 255 + span / 2) / span;
            if (alpha == 255) continue;
            for (int k = 0; k < 3; ++k)
                out[k] = static_cast<std::uint8_t>(premultiplied_ ? std::min<unsigned>(out[k], alpha)
                                                                  : (out[k] * alpha + 127) / 255);
        }
    }

    Image image_;                       // libheif's planes
    Av1Picture colour_, alphaPicture_;  // or dav1d's
    int width_ = 0, height_ = 0;
    Kind kind_ = Kind::YCbCr;
    PlaneView planes_[3];
    PlaneView alpha_;
    bool hasAlpha_ = false, premultiplied_ = false, alphaLimited_ = false;
    unsigned alphaLow_ = 0, alphaHigh_ = 1;
    int shiftX_ = 0, shiftY_ = 0;
    int offset_[3] = {};
    int weights_[3][3] = {};
};

// --- The decode: tiles side by side, rows into the scaler

struct Shared {
    std::mutex mutex;
    std::condition_variable changed;
    int next = 0;       // the next tile a worker takes
    int released = 0;   // the tiles before it have been drawn and let go
    bool stop = false;  // cancelled: every worker ends after its tile
};

class GridDecode {
public:
    // o is the file as opened on the calling thread; each other thread opens it once more,
    // as libheif's context is not to be used by two threads at once (its error message is
    // one buffer).
    GridDecode(Opened& o, Reader& reader, SharedSource& source, DecodeControl& control)
        : o_(o), l_(o.layout), reader_(reader), source_(source), control_(control),
          tiles_(static_cast<std::size_t>(l_.columns) * l_.rows), results_(tiles_.size(), Failure::Cancelled),
          done_(tiles_.size()) {}

    Failure Run(const PixelTarget& target) {
        options_.reset(heif_decoding_options_alloc());
        if (!options_) return Failure::TooLarge;
        options_->ignore_transformations = 1;
        options_->convert_hdr_to_8bit = 0;
        options_->strict_decoding = 0;
        options_->output_image_nclx_profile_passthrough = 1;  // the planes as stored
        options_->ignore_sequence_editlist = 1;
        options_->progress_user_data = this;
        options_->cancel_decoding = [](void* self) {
            return static_cast<GridDecode*>(self)->control_.Cancelled() ? 1 : 0;
        };
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        const int count = static_cast<int>(tiles_.size());
        // The tiles of a grid on threads of their own; a single picture on the codec's.
        const unsigned wanted = std::min({kMaxThreads, cores, count == 1 ? kMaxThreads : static_cast<unsigned>(count)});
        const Helpers helpers(wanted - 1);
        const unsigned threads = count == 1 ? 1 : 1 + helpers.Count();
        codecThreads_ = count == 1 ? 1 + helpers.Count() : 1;
        options_->num_codec_threads = static_cast<int>(codecThreads_);
        window_ = count == 1 ? 1 : l_.columns + static_cast<int>(threads);

        BoxScaler scaler(l_.cropWidth, l_.cropHeight, target.pixels, target.width, target.height, l_.orientation);
        std::vector<std::thread> workers;
        Failure failure = Failure::None;
        try {
            for (unsigned i = 1; i < threads; ++i) workers.emplace_back([this] { Work(); });
            failure = Draw(scaler, threads == 1);
        } catch (...) {
            Stop();
            for (std::thread& t : workers) t.join();
            throw;
        }
        Stop();
        for (std::thread& t : workers) t.join();
        control_.counters.bytesRead =
            std::max<std::uint64_t>({control_.counters.bytesRead, reader_.bytesRead, workersRead_.load()});
        control_.counters.workingBytes = std::max(control_.counters.workingBytes, peakBytes_ + scaler.WorkingBytes());
        return failure;
    }

private:
    void Stop() {
        std::lock_guard<std::mutex> lock(shared_.mutex);
        shared_.stop = true;
        shared_.changed.notify_all();
    }

    // The file as one thread reads it, and its AV1 decoder. libheif keeps each tile it
    // decoded with its data and its codec (libde265's context, its pictures and a thread
    // of its own) for as long as the file's context lives: a thread that decodes through
    // libheif opens the file again for each tile. dav1d's tiles are read from their items,
    // which keeps nothing.
    struct ThreadFile {
        ThreadFile(Reader& r, Opened& o) : reader(r), opened(o) {}
        Reader& reader;
        Opened& opened;
        Av1Decoder av1;
    };

    // Takes the next tile within the window and decodes it; false when there is none.
    bool TakeOne(bool wait, ThreadFile& file) {
        int index = 0;
        {
            std::unique_lock<std::mutex> lock(shared_.mutex);
            for (;;) {
                if (shared_.stop || shared_.next >= static_cast<int>(tiles_.size())) return false;
                if (shared_.next < shared_.released + window_) break;
                if (!wait) return false;
                shared_.changed.wait(lock);
            }
            index = shared_.next++;
        }
        Failure f = Failure::Cancelled;
        if (!control_.Cancelled()) {
            if (l_.codec == Codec::Av1) {
                f = DecodeAv1Tile(index, file);
            } else {
                f = file.opened.context ? Failure::None : Open(file.reader, file.opened);
                if (f == Failure::None) f = DecodeTile(index, file);
                Close(file.opened);  // and with it the tile's codec and data
            }
        }
        std::lock_guard<std::mutex> lock(shared_.mutex);
        results_[index] = f;
        done_[index] = true;
        if (f == Failure::None) {
            heldBytes_ += tiles_[index].Bytes();
            peakBytes_ = std::max(peakBytes_, heldBytes_);
        }
        shared_.changed.notify_all();
        return true;
    }

    void Work() {
        Reader reader(source_);
        Opened o;
        if (Open(reader, o) != Failure::None) return;  // the calling thread takes its tiles
        reader.control = &control_;
        ThreadFile file{reader, o};
        while (TakeOne(true, file)) {
        }
        for (std::uint64_t seen = workersRead_; reader.bytesRead > seen &&
                                                !workersRead_.compare_exchange_weak(seen, reader.bytesRead);) {
        }
    }

    // A tile that failed: a tile of a kind the codec refuses is damage in a picture that is one.
    Failure TileFailure(Failure f) const {
        if (control_.Cancelled()) return Failure::Cancelled;
        return f == Failure::NotAPicture ? Failure::Damaged : f;
    }

    Failure DecodeTile(int index, ThreadFile& file) {
        const int tx = index % l_.columns, ty = index / l_.columns;
        Opened& o = file.opened;
        heif_image* image = nullptr;
        heif_error e{};
        if (l_.sequence)
            e = heif_track_decode_next_image(o.track.get(), &image, heif_colorspace_undefined, heif_chroma_undefined,
                                             options_.get());
        else
            e = heif_image_handle_decode_image_tile(o.handle.get(), &image, heif_colorspace_undefined,
                                                    heif_chroma_undefined, options_.get(), static_cast<std::uint32_t>(tx),
                                                    static_cast<std::uint32_t>(ty));
        if (e.code != heif_error_Ok) {
            heif_image_release(image);
            return TileFailure(FailureOf(e, file.reader));
        }
        return tiles_[index].Take(image, l_) ? Failure::None : Failure::Damaged;
    }

    // A tile's AV1 picture, and its alpha's, from their items (or the sequence's first
    // sample), by the thread's dav1d.
    Failure DecodeAv1Tile(int index, ThreadFile& file) {
        const auto tx = static_cast<std::uint32_t>(index % l_.columns), ty = static_cast<std::uint32_t>(index / l_.columns);
        Opened& o = file.opened;
        heif_context* context = o.context.get();
        const auto maxPixels = static_cast<unsigned>(std::uint64_t{static_cast<unsigned>(l_.tileWidth)} *
                                                     static_cast<unsigned>(l_.tileHeight));
        Av1Picture colour, alpha;
        Failure f = Failure::None;
        if (l_.sequence) {
            f = DecodeSample(o.track.get(), file.reader, file.av1, codecThreads_, maxPixels, colour);
        } else {
            heif_item_id item = heif_image_handle_get_item_id(o.handle.get());
            heif_item_id alphaItem = o.alpha ? heif_image_handle_get_item_id(o.alpha.get()) : 0;
            if (l_.grid && (heif_image_handle_get_grid_image_tile_id(o.handle.get(), 0, tx, ty, &item).code ||
                            (o.alpha && heif_image_handle_get_grid_image_tile_id(o.alpha.get(), 0, tx, ty, &alphaItem).code)))
                return TileFailure(Failure::Damaged);
            if (heif_item_get_item_type(context, item) != heif_item_type_av01 ||
                (alphaItem && heif_item_get_item_type(context, alphaItem) != heif_item_type_av01))
                return Failure::Damaged;
            f = DecodeItem(context, item, file.reader, file.av1, codecThreads_, maxPixels, colour);
            if (f == Failure::None && alphaItem)
                f = DecodeItem(context, alphaItem, file.reader, file.av1, codecThreads_, maxPixels, alpha);
        }
        if (f != Failure::None) return TileFailure(f);
        return tiles_[index].Take(std::move(colour), std::move(alpha), l_) ? Failure::None : Failure::Damaged;
    }

    // Waits for the tiles of row ty (decoding some itself when alone), then draws the
    // rows of that tile row which lie in the crop.
    Failure Draw(BoxScaler& scaler, bool alone) {
        std::vector<std::uint8_t> row(static_cast<std::size_t>(l_.cropWidth) * 4);
        const int cropRight = l_.cropLeft + l_.cropWidth, cropBottom = l_.cropTop + l_.cropHeight;
        int decodedTiles = 0;
        Failure worst = Failure::None;
        for (int ty = 0; ty < l_.rows; ++ty) {
            const int top = ty * l_.tileHeight, bottom = std::min(top + l_.tileHeight, l_.height);
            const int first = ty * l_.columns, last = first + l_.columns;
            // Every tile of the row, decoded here too while any is left to take.
            for (;;) {
                if (control_.Cancelled()) return Failure::Cancelled;
                {
                    std::unique_lock<std::mutex> lock(shared_.mutex);
                    if (std::all_of(done_.begin() + first, done_.begin() + last, [](bool d) { return d; })) break;
                    if (!alone && shared_.next >= last) {
                        shared_.changed.wait(lock);
                        continue;
                    }
                }
                TakeOne(false, main_);
            }
            for (int i = first; i < last; ++i) {
                if (results_[i] == Failure::None) {
                    ++decodedTiles;
                } else if (results_[i] == Failure::Cancelled) {
                    return Failure::Cancelled;
                } else if (worst == Failure::None || results_[i] == Failure::CannotRead) {
                    worst = results_[i];
                }
            }
            for (int y = std::max(top, l_.cropTop); y < std::min(bottom, cropBottom); ++y) {
                std::fill(row.begin(), row.end(), std::uint8_t{0});
                for (int tx = 0; tx < l_.columns; ++tx) {
                    const Tile& tile = tiles_[static_cast<std::size_t>(first + tx)];
                    if (results_[first + tx] != Failure::None || y - top >= tile.Height()) continue;
                    const int left = tx * l_.tileWidth;
                    const int from = std::max(left, l_.cropLeft);
                    const int to = std::min({left + l_.tileWidth, left + tile.Width(), cropRight});
                    if (from >= to) continue;
                    tile.Row(y - top, from - left, to - from, row.data() + static_cast<std::size_t>(from - l_.cropLeft) * 4);
                }
                scaler.PushRow(row.data());
                ++control_.counters.rowsDecoded;
            }
            // The row's tiles are drawn: let them go, so that the next ones may come.
            std::lock_guard<std::mutex> lock(shared_.mutex);
            for (int i = first; i < last; ++i) {
                if (results_[i] == Failure::None) heldBytes_ -= tiles_[i].Bytes();
                tiles_[i] = Tile();
            }
            shared_.released = last;
            shared_.changed.notify_all();
        }
        if (decodedTiles == 0) return worst == Failure::None ? Failure::Damaged : worst;
        return Failure::None;
    }

    Opened& o_;
    const Layout l_;  // a copy: the calling thread opens the file again as it goes
    Reader& reader_;
    ThreadFile main_{reader_, o_};
    SharedSource& source_;
    std::atomic<std::uint64_t> workersRead_{0};
    DecodeControl& control_;
    std::unique_ptr<heif_decoding_options, OptionsDelete> options_;
    std::vector<Tile> tiles_;
    std::vector<Failure> results_;
    std::vector<bool> done_;
    Shared shared_;
    int window_ = 1;
    unsigned codecThreads_ = 1;  // dav1d's or libheif's codec's, for a single picture
    std::size_t heldBytes_ = 0, peakBytes_ = 0;
};

}  // namespace

Failure ReadHeifSize(ByteSource& source, PictureHeader& header) {
    Reader reader(source);
    Opened o;
    if (const Failure f = Open(reader, o); f != Failure::None) return f;
    const Layout& l = o.layout;
    const bool swap = SwapsSides(l.orientation);
    header.width = header.frameWidth = swap ? l.cropHeight : l.cropWidth;
    header.height = header.frameHeight = swap ? l.cropWidth : l.cropHeight;
    header.frameLeft = header.frameTop = 0;
    return Failure::None;
}

// What the primary picture says of its colours: its ICC profile ('prof' or 'rICC' colour
// box), else the primaries and transfer of its nclx colour box; a sequence's frame, or a
// picture with no colour box, says nothing.
void ReadColours(const Opened& o, PictureColours& colours) {
    if (!o.handle) return;
    heif_colorspace space = heif_colorspace_undefined;
    heif_chroma chroma = heif_chroma_444;
    heif_image_handle_get_preferred_decoding_colorspace(o.handle.get(), &space, &chroma);
    colours.grey = space == heif_colorspace_monochrome;
    const std::size_t size = heif_image_handle_get_raw_color_profile_size(o.handle.get());
    if (size > kMaxProfileBytes) {
        colours.SetUnusable(unusable::TooLarge);
        return;
    }
    if (size > 0) {
        std::vector<std::uint8_t> profile(size);
        if (heif_image_handle_get_raw_color_profile(o.handle.get(), profile.data()).code == heif_error_Ok)
            colours.SetIcc(std::move(profile));
        else
            colours.SetUnusable(unusable::Damaged);
        return;
    }
    heif_color_profile_nclx* nclx = nullptr;
    if (heif_image_handle_get_nclx_color_profile(o.handle.get(), &nclx).code == heif_error_Ok && nclx) {
        colours.kind = PictureColours::Kind::Coded;
        colours.primaries = nclx->color_primaries;
        colours.transfer = nclx->transfer_characteristics;
    }
    heif_nclx_color_profile_free(nclx);
}

Failure DecodeHeif(ByteSource& file, const PictureHeader&, const PixelTarget& target, DecodeControl& control) {
    SharedSource source(file);
    Reader reader(source);
    Opened o;
    if (const Failure f = Open(reader, o); f != Failure::None) return f;
    ReadColours(o, control.colours);
    reader.control = &control;
    if (control.Cancelled()) return Failure::Cancelled;
    GridDecode decode(o, reader, source, control);
    return decode.Run(target);
}

}  // namespace media
