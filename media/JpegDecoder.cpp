// JPEG decoding with libjpeg-turbo. libjpeg reports errors by calling error_exit, which
// here jumps back to the one function that makes libjpeg calls; that function holds only
// plain data, so the jump skips no destructor. Warnings (a truncated file, corrupt data)
// are not errors: libjpeg goes on with what it has.
//
// A file of several scans (progressive, or one scan per component) is decoded a row of
// blocks at a time: one libjpeg decompressor for each scan, each reading its own scan's
// data, all decoding the same row in turn into one shared row of coefficients, which the
// first gives out before they all go on to the next. libjpeg itself would hold every
// coefficient of the picture (128 bytes a block) until its last scan was read.
#include "media/JpegDecoder.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>
#include <jpegint.h>  // a scan decoder's insufficient_data: whether it has run out of data

#include "media/BoxScaler.h"
#include "media/Exif.h"
#include "media/JpegScans.h"

namespace media {

int JpegScaleDenominator(int imageWidth, int imageHeight, int width, int height) {
    for (int denominator : {8, 4, 2}) {
        const int w = (imageWidth + denominator - 1) / denominator;
        const int h = (imageHeight + denominator - 1) / denominator;
        if (w >= width && h >= height) return denominator;
    }
    return 1;
}

namespace {

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    Failure failure;  // why the jump was taken; set before each exit of ours
};

// Why libjpeg stopped: memory, a kind of JPEG this build does not decode (12-bit
// samples; lossless and hierarchical files), or damage.
Failure FailureOf(const jpeg_error_mgr& error) {
    switch (error.msg_code) {
    case JERR_OUT_OF_MEMORY:
    case JERR_NO_BACKING_STORE: return Failure::TooLarge;
    case JERR_BAD_PRECISION: return error.msg_parm.i[0] == 12 ? Failure::Unsupported : Failure::Damaged;
    case JERR_SOF_UNSUPPORTED:  // but the marker reserved for extensions (0xC8), which is no kind of its own
        return error.msg_parm.i[0] != 0xC8 ? Failure::Unsupported : Failure::Damaged;
    default: return Failure::Damaged;
    }
}

[[noreturn]] void JumpOnError(j_common_ptr cinfo) {
    auto* errors = reinterpret_cast<ErrorManager*>(cinfo->err);
    if (errors->failure == Failure::None) errors->failure = FailureOf(errors->pub);
    std::longjmp(errors->jump, 1);
}

// Stops the decode at once for a reason of ours.
[[noreturn]] void Stop(j_common_ptr cinfo, Failure failure) {
    reinterpret_cast<ErrorManager*>(cinfo->err)->failure = failure;
    cinfo->err->error_exit(cinfo);
    std::abort();  // error_exit does not return
}
void Silently(j_common_ptr) {}  // a screen saver has nowhere to print messages

// What a hostile file can make the decoder do is bounded three ways:
// - Scans: each scan of a progressive file passes over the whole picture and costs the
//   file only a few bytes. Real encoders write a few dozen at most; libjpeg's own tools
//   take 100 as the sane limit.
// - Coefficient visits: a scan visits (Se - Ss + 1) coefficients of each block it
//   covers, even where an end-of-band run makes that almost free in file bytes (a
//   refinement scan still checks every coefficient of its band). Arithmetic coding
//   spends a decision per coefficient that may cost no file byte at all and is slower
//   than Huffman decoding, so it counts twice. A picture may visit 1024 coefficients a
//   block (libjpeg's own progressive script visits about 190 for luma, 128 for chroma),
//   at least 16M in all, and never more than 450M: about 1.3 times what a well-formed
//   50 MP progressive photo takes at 4:4:4 (348M), twice what it takes at 4:2:0. Every
//   scan of the file counts, known from the scan headers before anything is decoded,
//   also those passed over unread. A single-scan arithmetic-coded file is held to 300M
//   (below).
// - Memory: a file of several scans holds the coefficients of one row of blocks at a
//   time (a few MB at most for the widest picture libjpeg takes), and one decompressor
//   a scan, so any size libjpeg accepts decodes in little memory, as a baseline file
//   does. A row of blocks wider than 16 MB comes only of sampling factors no encoder
//   writes.
constexpr int kMaxScans = 100;
constexpr std::uint64_t kVisitsPerBlock = 1024;
constexpr std::uint64_t kMinVisits = 16u << 20;
constexpr std::uint64_t kMaxVisits = 450u << 20;
constexpr std::uint64_t kMaxSingleScanVisits = 300u << 20;
constexpr std::uint64_t kMaxBandBytes = 16u << 20;
// What the scan decoders' file buffers may take together.
constexpr std::size_t kScanBuffers = 2u << 20;

// libjpeg's progress monitor, with what the decode was handed.
struct Progress {
    jpeg_progress_mgr pub{};
    DecodeControl* control = nullptr;
};

// The blocks of iMCU row `row` of the current scan: one row of MCUs of an interleaved
// scan, v_samp_factor rows of blocks of a scan of one component (fewer at the bottom).
std::uint64_t BlocksInRow(j_decompress_ptr d, JDIMENSION row) {
    std::uint64_t mcuRows = 1;
    if (d->comps_in_scan == 1 && d->cur_comp_info[0]) {
        const jpeg_component_info& c = *d->cur_comp_info[0];
        mcuRows = static_cast<std::uint64_t>(row + 1 < d->total_iMCU_rows ? c.v_samp_factor : c.last_row_height);
    }
    return std::uint64_t{d->MCUs_per_row} * static_cast<std::uint64_t>(d->blocks_in_MCU) * mcuRows;
}

// The coefficient visits of blocks of a scan of band ss..se, weighed.
std::uint64_t Visits(std::uint64_t blocks, int ss, int se, bool arithmetic) {
    const int band = se >= ss ? se - ss + 1 : 1;
    return blocks * static_cast<std::uint64_t>(band) * (arithmetic ? 2u : 1u);
}

// Called by libjpeg before every batch of rows it gives out: the place to notice a
// cancel.
void Monitor(j_common_ptr cinfo) {
    auto* progress = reinterpret_cast<Progress*>(cinfo->progress);
    DecodeControl* control = progress->control;
    if (control && control->Cancelled()) Stop(cinfo, Failure::Cancelled);
}

// The blocks of the whole picture, every component.
std::uint64_t PictureBlocks(j_decompress_ptr d) {
    std::uint64_t blocks = 0;
    for (int i = 0; i < d->num_components; ++i)
        blocks += std::uint64_t{d->comp_info[i].width_in_blocks} * d->comp_info[i].height_in_blocks;
    return blocks;
}

// A stretch [begin, end) of the file.
struct Range {
    std::uint64_t begin, end;
};

// libjpeg's source manager over a ByteSource, handing libjpeg the reader's buffer as it
// is. It reads the file front to back, or only the stretches it is given, one after
// another as if nothing lay between them. At the end of the data (a file cut short) it
// hands out an end-of-image marker, as libjpeg's own file source does, so what was
// decoded so far is kept.
struct Source {
    jpeg_source_mgr pub{};
    ByteReader* reader = nullptr;
    const Range* ranges = nullptr;
    std::size_t rangeCount = 0, nextRange = 0;
    std::uint64_t end = ~std::uint64_t{0};  // of the stretch being read

    // Goes on to the next stretch; false after the last.
    bool NextRange() {
        if (nextRange >= rangeCount) return false;
        reader->Seek(ranges[nextRange].begin);
        end = ranges[nextRange].end;
        ++nextRange;
        return true;
    }

    static void Init(j_decompress_ptr) {}
    static boolean Fill(j_decompress_ptr cinfo) {
        static const JOCTET kEnd[2] = {0xFF, JPEG_EOI};
        auto* self = reinterpret_cast<Source*>(cinfo->src);
        for (;;) {
            const std::uint8_t* bytes = nullptr;
            const std::uint64_t at = self->reader->Position();
            const std::size_t n = at < self->end ? self->reader->Peek(bytes) : 0;
            if (n > 0) {
                const std::size_t taken = static_cast<std::size_t>(std::min<std::uint64_t>(n, self->end - at));
                self->reader->Consume(taken);
                self->pub.next_input_byte = bytes;
                self->pub.bytes_in_buffer = taken;
                return TRUE;
            }
            if (self->reader->Failed()) Stop(reinterpret_cast<j_common_ptr>(cinfo), Failure::CannotRead);
            if (!self->NextRange()) break;
        }
        WARNMS(cinfo, JWRN_JPEG_EOF);
        self->pub.next_input_byte = kEnd;
        self->pub.bytes_in_buffer = sizeof kEnd;
        return TRUE;
    }
    static void Skip(j_decompress_ptr cinfo, long count) {
        auto* self = reinterpret_cast<Source*>(cinfo->src);
        if (count <= 0) return;
        auto n = static_cast<std::uint64_t>(count);
        if (n <= self->pub.bytes_in_buffer) {
            self->pub.next_input_byte += n;
            self->pub.bytes_in_buffer -= n;
            return;
        }
        // Past what libjpeg holds: seek, rather than read what is skipped.
        n -= self->pub.bytes_in_buffer;
        self->pub.bytes_in_buffer = 0;
        while (n > 0) {
            const std::uint64_t at = self->reader->Position();
            if (at < self->end) {
                const std::uint64_t step = std::min(n, self->end - at);
                self->reader->Seek(at + step);
                if (self->reader->Position() != at + step) return;  // the end of the file
                n -= step;
            } else if (!self->NextRange()) {
                return;
            }
        }
    }
    static void Term(j_decompress_ptr) {}

    // The whole file, or only the rangeCount stretches of ranges.
    void Attach(j_decompress_ptr cinfo, ByteReader& from, const Range* stretches = nullptr, std::size_t count = 0) {
        reader = &from;
        ranges = stretches;
        rangeCount = count;
        nextRange = 0;
        end = ~std::uint64_t{0};
        if (count > 0) NextRange();
        pub.init_source = Init;
        pub.fill_input_buffer = Fill;
        pub.skip_input_data = Skip;
        pub.resync_to_restart = jpeg_resync_to_restart;
        pub.term_source = Term;
        pub.bytes_in_buffer = 0;
        pub.next_input_byte = nullptr;
        cinfo->src = &pub;
    }
    // The offset in the file of the next byte libjpeg reads (of the whole file).
    std::uint64_t Offset() const { return reader->Position() - pub.bytes_in_buffer; }
};

// The next byte of the marker being read; the source never suspends.
int NextByte(j_decompress_ptr cinfo) {
    jpeg_source_mgr* src = cinfo->src;
    if (src->bytes_in_buffer == 0) (*src->fill_input_buffer)(cinfo);
    --src->bytes_in_buffer;
    return *src->next_input_byte++;
}

struct Band;

// Owns a libjpeg decompressor with our error and source managers; destroying it is safe
// whether or not creation finished.
struct Libjpeg {
    Libjpeg() {
        std::memset(&cinfo, 0, sizeof cinfo);
        cinfo.err = jpeg_std_error(&errors.pub);
        errors.pub.error_exit = JumpOnError;
        errors.pub.output_message = Silently;
        errors.failure = Failure::None;
    }
    ~Libjpeg() { jpeg_destroy_decompress(&cinfo); }
    Libjpeg(const Libjpeg&) = delete;
    Libjpeg& operator=(const Libjpeg&) = delete;
    // Called after jpeg_create_decompress, which clears every field but the error manager.
    void Created() { cinfo.client_data = this; }
    // Makes libjpeg's whole-picture coefficient arrays the band's row (below).
    void UseBand(Band* into);

    jpeg_decompress_struct cinfo;
    ErrorManager errors;
    Source source;
    Band* band = nullptr;     // the coefficients of a file of several scans
    int bandComponents = 0;   // the band's components libjpeg has asked for so far
};

// The bytes of the marker being read into out, as they come.
void ReadBytes(j_decompress_ptr cinfo, JOCTET* out, std::size_t count) {
    jpeg_source_mgr* src = cinfo->src;
    while (count > 0) {
        if (src->bytes_in_buffer == 0) (*src->fill_input_buffer)(cinfo);
        const std::size_t n = std::min(count, src->bytes_in_buffer);
        std::memcpy(out, src->next_input_byte, n);
        src->next_input_byte += n;
        src->bytes_in_buffer -= n;
        out += n;
        count -= n;
    }
}

// The decompressor of a picture: its progress monitor, its EXIF block and, for a decode,
// its colour profile.
struct Decompressor : Libjpeg {
    void Limit(DecodeControl* control) {
        progress.pub.progress_monitor = Monitor;
        progress.control = control;
        cinfo.progress = &progress.pub;
        Created();
        jpeg_set_marker_processor(&cinfo, JPEG_APP0 + 1, ReadApp1);
        if (control) jpeg_set_marker_processor(&cinfo, JPEG_APP0 + 2, ReadApp2);
    }

    // APP2 markers: the parts of an ICC profile ("ICC_PROFILE\0", the part's number and
    // the count of parts, then its bytes) are kept, within the profile's limit; other
    // APP2 markers, and parts refused, are passed over unread.
    static boolean ReadApp2(j_decompress_ptr cinfo) {
        auto* self = static_cast<Decompressor*>(static_cast<Libjpeg*>(cinfo->client_data));
        long length = (NextByte(cinfo) << 8) + NextByte(cinfo) - 2;
        if (length <= 0) return TRUE;
        JOCTET head[14];
        const long headLength = std::min<long>(length, 14);
        for (long i = 0; i < headLength; ++i) head[i] = static_cast<JOCTET>(NextByte(cinfo));
        length -= headLength;
        std::uint8_t* part = headLength == 14 && std::memcmp(head, "ICC_PROFILE\0", 12) == 0
                                 ? self->icc.Part(head[12], head[13], static_cast<std::size_t>(length))
                                 : nullptr;
        if (part) {
            ReadBytes(cinfo, part, static_cast<std::size_t>(length));
        } else if (length > 0) {
            (*cinfo->src->skip_input_data)(cinfo, length);
        }
        return TRUE;
    }

    // APP1 markers: the first that holds EXIF data is kept (64 KB at most, what a marker
    // can hold), every other one is passed over unread.
    static boolean ReadApp1(j_decompress_ptr cinfo) {
        auto* self = static_cast<Decompressor*>(static_cast<Libjpeg*>(cinfo->client_data));
        long length = (NextByte(cinfo) << 8) + NextByte(cinfo) - 2;
        if (length <= 0) return TRUE;
        if (self->exifSeen) {
            (*cinfo->src->skip_input_data)(cinfo, length);
            return TRUE;
        }
        JOCTET head[6];
        const long headLength = std::min<long>(length, 6);
        for (long i = 0; i < headLength; ++i) head[i] = static_cast<JOCTET>(NextByte(cinfo));
        length -= headLength;
        if (headLength < 6 || std::memcmp(head, "Exif\0\0", 6) != 0) {
            (*cinfo->src->skip_input_data)(cinfo, length);
            return TRUE;
        }
        self->exifSeen = true;
        self->exifLength = 0;
        for (long i = 0; i < length; ++i) self->exif[self->exifLength++] = static_cast<JOCTET>(NextByte(cinfo));
        return TRUE;
    }

    Progress progress;
    IccParts icc;
    bool exifSeen = false;
    std::size_t exifLength = 0;  // of the TIFF data after "Exif\0\0"
    JOCTET exif[65536];
};

// One row of C,M,Y,K samples to B,G,R,X in place. With Adobe's marker the samples are
// stored inverted (255 is no ink), as Photoshop writes them; each colour is its ink's
// complement darkened by the black ink.
void CmykToBgrx(JSAMPLE* row, int width, bool inverted) {
    for (int x = 0; x < width; ++x, row += 4) {
        int c = row[0], m = row[1], y = row[2], k = row[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        row[0] = static_cast<JSAMPLE>((y * k + 127) / 255);
        row[1] = static_cast<JSAMPLE>((m * k + 127) / 255);
        row[2] = static_cast<JSAMPLE>((c * k + 127) / 255);
        row[3] = 0;
    }
}

// ---- Files of several scans, a row of blocks at a time ----

// n rounded up to a multiple of m (a sampling factor, 1 to 4).
std::uint64_t RoundUp(JDIMENSION n, int m) {
    const auto step = static_cast<std::uint64_t>(m > 0 ? m : 1);
    return (std::uint64_t{n} + step - 1) / step * step;
}

// The decompressor of a scan after the first: it reads the file's header and the
// segments between the earlier scans (the tables in force at its scan), then its scan.
struct ScanDecoder : Libjpeg {
    ScanDecoder(ByteSource& file, std::size_t bufferSize) : reader(file, bufferSize) {}
    ByteReader reader;
    std::vector<Range> ranges;
};

// The coefficients of one iMCU row of every component, which every scan decodes into in
// turn before the first scan's decompressor gives the row out. Each decompressor takes
// it for its whole-picture coefficient arrays, through its memory manager's methods for
// those (RequestBand and AccessBand below): libjpeg's coefficient controller reaches
// them one iMCU row at a time, and the row it asks for is always the band's.
struct Band {
    struct Component {
        std::unique_ptr<JBLOCK[]> blocks;
        JBLOCKROW rows[MAX_SAMP_FACTOR] = {};
        JDIMENSION width = 0, height = 0;  // in blocks, as libjpeg sizes its arrays
        JDIMENSION rowsPerBand = 0;       // the component's vertical sampling factor
    };
    Component components[MAX_COMPONENTS];
    int count = 0;
    std::size_t bytes = 0;
    Libjpeg* output = nullptr;        // the first scan's decompressor
    std::vector<ScanDecoder*> scans;  // the later scans decoded, in file order
    DecodeControl* control = nullptr;
    JDIMENSION row = 0;
    bool started = false, filled = false;
    // From this iMCU row on every scan's data has ended: no scan writes a coefficient
    // any more, and every row given out is the same.
    JDIMENSION uniformFrom = ~JDIMENSION{0};

    // The bytes the band of d's picture takes.
    static std::uint64_t BytesFor(j_decompress_ptr d) {
        std::uint64_t blocks = 0;
        for (int i = 0; i < d->num_components; ++i) {
            const jpeg_component_info& c = d->comp_info[i];
            blocks += RoundUp(c.width_in_blocks, c.h_samp_factor) * static_cast<std::uint64_t>(c.v_samp_factor);
        }
        return blocks * sizeof(JBLOCK);
    }
    void Make(j_decompress_ptr d) {
        count = d->num_components;
        bytes = 0;
        for (int i = 0; i < count; ++i) {
            const jpeg_component_info& info = d->comp_info[i];
            Component& c = components[i];
            c.width = static_cast<JDIMENSION>(RoundUp(info.width_in_blocks, info.h_samp_factor));
            c.height = static_cast<JDIMENSION>(RoundUp(info.height_in_blocks, info.v_samp_factor));
            c.rowsPerBand = static_cast<JDIMENSION>(info.v_samp_factor);
            c.blocks.reset(new JBLOCK[std::size_t{c.width} * c.rowsPerBand]());
            for (JDIMENSION r = 0; r < c.rowsPerBand; ++r) c.rows[r] = c.blocks.get() + std::size_t{r} * c.width;
            bytes += std::size_t{c.width} * c.rowsPerBand * sizeof(JBLOCK);
        }
    }
    // A new row: every coefficient 0, as libjpeg's arrays start.
    void Start(JDIMENSION r) {
        for (int i = 0; i < count; ++i)
            std::memset(components[i].blocks.get(), 0, std::size_t{components[i].width} * components[i].rowsPerBand * sizeof(JBLOCK));
        row = r;
        started = true;
        filled = false;
    }
};

// The coefficient visits of d's scan in iMCU row `row`, counted.
void Count(j_decompress_ptr d, JDIMENSION row, DecodeCounters& counters) {
    const std::uint64_t blocks = BlocksInRow(d, row);
    counters.blocksVisited += blocks;
    counters.coefficientsVisited += Visits(blocks, d->Ss, d->Se, d->arith_code != FALSE);
}

// True when d's scan writes no coefficient any more: it has ended, or its data has and
// no restart marker can bring it back (a Huffman decoder that has run out leaves its
// blocks as they are; an arithmetic decoder decodes zero bytes into decisions).
bool Exhausted(j_decompress_ptr d) {
    if (d->input_iMCU_row >= d->total_iMCU_rows) return true;
    if (d->arith_code || !d->entropy->insufficient_data) return false;
    const int marker = d->unread_marker;
    return d->restart_interval == 0 || (marker >= 0xC0 && (marker < JPEG_RST0 || marker > JPEG_RST0 + 7));
}

// One iMCU row of a later scan; false on an error of libjpeg's (its reason in s.errors).
bool ConsumeRow(ScanDecoder& s) {
    if (setjmp(s.errors.jump)) return false;
    jpeg_consume_input(&s.cinfo);
    return true;
}

// The later scans decode the band's row, after the first scan did, before it is given out.
void FillBand(Band& band) {
    const auto out = reinterpret_cast<j_common_ptr>(&band.output->cinfo);
    DecodeCounters& counters = band.control->counters;
    if (band.control->Cancelled()) Stop(out, Failure::Cancelled);
    Count(&band.output->cinfo, band.row, counters);
    bool exhausted = Exhausted(&band.output->cinfo);
    for (ScanDecoder* s : band.scans) {
        j_decompress_ptr d = &s->cinfo;
        if (d->input_iMCU_row >= d->total_iMCU_rows) continue;
        if (d->input_iMCU_row != band.row) Stop(out, Failure::Damaged);
        Count(d, band.row, counters);
        if (!ConsumeRow(*s)) Stop(out, s->errors.failure);
        exhausted = exhausted && Exhausted(d);
    }
    band.filled = true;
    if (exhausted && band.row + 1 < band.uniformFrom) band.uniformFrom = band.row + 1;
}

// libjpeg's request for a component's whole-picture coefficient array (the components
// in order): the band's component.
jvirt_barray_ptr RequestBand(j_common_ptr cinfo, int, boolean, JDIMENSION blocksPerRow, JDIMENSION rows, JDIMENSION) {
    auto* self = static_cast<Libjpeg*>(cinfo->client_data);
    Band& band = *self->band;
    if (self->bandComponents >= band.count) ERREXIT(cinfo, JERR_BAD_VIRTUAL_ACCESS);
    Band::Component& c = band.components[self->bandComponents++];
    if (blocksPerRow != c.width || rows != c.height) ERREXIT(cinfo, JERR_BAD_VIRTUAL_ACCESS);
    return reinterpret_cast<jvirt_barray_ptr>(&c);
}

// libjpeg's access to an iMCU row of a component's coefficients. The first scan's
// decompressor begins each row, and asks for it again to give it out: the later scans
// decode it then.
JBLOCKARRAY AccessBand(j_common_ptr cinfo, jvirt_barray_ptr array, JDIMENSION startRow, JDIMENSION rows, boolean writable) {
    auto* self = static_cast<Libjpeg*>(cinfo->client_data);
    Band& band = *self->band;
    auto* c = reinterpret_cast<Band::Component*>(array);
    if (rows == 0 || rows > c->rowsPerBand || startRow % c->rowsPerBand != 0) ERREXIT(cinfo, JERR_BAD_VIRTUAL_ACCESS);
    const JDIMENSION row = startRow / c->rowsPerBand;
    if (self == band.output) {
        if (!band.started || row != band.row) band.Start(row);
        if (!writable && !band.filled) FillBand(band);
    } else if (!band.started || row != band.row) {
        ERREXIT(cinfo, JERR_BAD_VIRTUAL_ACCESS);
    }
    return c->rows;
}

void Libjpeg::UseBand(Band* into) {
    band = into;
    cinfo.mem->request_virt_barray = RequestBand;
    cinfo.mem->access_virt_barray = AccessBand;
}

// Starts the decompressor of a later scan, up to its first row; false on an error of
// libjpeg's (its reason in s.errors), or when it finds another scan than the walk did.
bool StartScan(ScanDecoder& s, Band& band, const JpegScan& scan) {
    if (setjmp(s.errors.jump)) return false;
    j_decompress_ptr d = &s.cinfo;
    jpeg_create_decompress(d);
    s.Created();
    s.UseBand(&band);
    s.source.Attach(d, s.reader, s.ranges.data(), s.ranges.size());
    jpeg_read_header(d, TRUE);
    if (d->comps_in_scan != scan.components || d->Ss != scan.ss || d->Se != scan.se || d->Ah != scan.ah ||
        d->Al != scan.al) {
        s.errors.failure = Failure::Damaged;
        return false;
    }
    // Only its reading side runs: no colour conversion, no upsampling.
    d->raw_data_out = TRUE;
    d->buffered_image = TRUE;
    d->scale_num = 1;
    d->scale_denom = 8;
    jpeg_start_decompress(d);
    return true;
}

// The frame component a scan names, or null.
const jpeg_component_info* ComponentOf(j_decompress_ptr d, int id) {
    for (int i = 0; i < d->num_components; ++i)
        if (d->comp_info[i].component_id == id) return &d->comp_info[i];
    return nullptr;
}

// The blocks a scan covers: a component's own blocks, or whole MCUs of several.
std::uint64_t ScanBlocks(j_decompress_ptr d, const JpegScan& scan) {
    if (scan.components == 1) {
        const jpeg_component_info* c = ComponentOf(d, scan.componentIds[0]);
        return c ? std::uint64_t{c->width_in_blocks} * c->height_in_blocks : 0;
    }
    const std::uint64_t wide = static_cast<std::uint64_t>(d->max_h_samp_factor) * DCTSIZE;  // pixels an MCU
    std::uint64_t perMcu = 0;
    for (int i = 0; i < scan.components; ++i)
        if (const jpeg_component_info* c = ComponentOf(d, scan.componentIds[i]))
            perMcu += static_cast<std::uint64_t>(c->h_samp_factor * c->v_samp_factor);
    const std::uint64_t mcusPerRow = (std::uint64_t{d->image_width} + wide - 1) / wide;
    return mcusPerRow * d->total_iMCU_rows * perMcu;
}

// What a file of several scans needs besides its first scan's decompressor; it lives in
// the caller's frame.
struct MultiScan {
    std::vector<JpegScan> scans;
    std::vector<std::size_t> decoded;  // the later scans that are, by index
    std::vector<std::unique_ptr<ScanDecoder>> decoders;
    Band band;
    std::size_t bufferBytes = 0;  // the decoders' file buffers
};

// Sets up the decode of a file of several scans, whose first scan's header d has read
// and whose output d is set for: every scan found, the work they would do weighed, a
// decompressor started for each later scan that the output at d's scale reads. At an
// eighth of the size a component whose blocks become single pixels needs its DC
// coefficients alone: scans of its other coefficients are passed over unread.
Failure StartScans(Decompressor& d, ByteSource& file, MultiScan& m, DecodeControl& control) {
    j_decompress_ptr cinfo = &d.cinfo;
    const std::uint64_t firstScan = d.source.Offset() - 2 - (6 + 2 * static_cast<std::uint64_t>(cinfo->comps_in_scan));
    const Failure found = FindJpegScans(file, firstScan, kMaxScans, m.scans, &control);
    control.counters.scansRead = static_cast<int>(m.scans.size());
    if (found != Failure::None) return found;
    std::uint64_t visits = 0;
    for (const JpegScan& scan : m.scans)
        visits += Visits(ScanBlocks(cinfo, scan), scan.ss, scan.se, cinfo->arith_code != FALSE);
    if (visits > std::min(std::max(kVisitsPerBlock * PictureBlocks(cinfo), kMinVisits), kMaxVisits))
        return Failure::TooMuchWork;
    if (Band::BytesFor(cinfo) > kMaxBandBytes) return Failure::TooLarge;

    jpeg_calc_output_dimensions(cinfo);
    for (std::size_t i = 1; i < m.scans.size(); ++i) {
        const JpegScan& scan = m.scans[i];
        const jpeg_component_info* c = scan.components == 1 ? ComponentOf(cinfo, scan.componentIds[0]) : nullptr;
        if (scan.ss > 0 && c && c->DCT_scaled_size == 1) continue;
        m.decoded.push_back(i);
    }
    m.band.Make(cinfo);
    m.band.output = &d;
    m.band.control = &control;
    d.UseBand(&m.band);
    const std::size_t bufferSize =
        m.decoded.empty() ? 0 : std::clamp<std::size_t>(kScanBuffers / m.decoded.size(), 16u << 10, 64u << 10);
    for (std::size_t i : m.decoded) {
        m.decoders.push_back(std::make_unique<ScanDecoder>(file, bufferSize));
        ScanDecoder& s = *m.decoders.back();
        m.bufferBytes += bufferSize;
        // The header, the segments between the scans before this one, then this scan.
        auto add = [&s](std::uint64_t begin, std::uint64_t end) {
            if (!s.ranges.empty() && s.ranges.back().end == begin) s.ranges.back().end = end;
            else if (begin < end) s.ranges.push_back({begin, end});
        };
        add(0, m.scans[0].start);
        for (std::size_t j = 0; j < i; ++j) add(m.scans[j].dataEnd, m.scans[j + 1].start);
        add(m.scans[i].start, file.Size());
        if (!StartScan(s, m.band, m.scans[i])) return s.errors.failure;
        m.band.scans.push_back(&s);
    }
    return Failure::None;
}

// The quantisation tables of the components the first scan does not hold, as latched by
// the first later scan that does, for the output's inverse DCT.
void TakeQuantTables(j_decompress_ptr cinfo, const MultiScan& m) {
    for (int i = 0; i < cinfo->num_components; ++i) {
        jpeg_component_info& c = cinfo->comp_info[i];
        for (const auto& s : m.decoders) {
            if (c.quant_table) break;
            if (const JQUANT_TBL* latched = s->cinfo.comp_info[i].quant_table) {
                JQUANT_TBL* table = jpeg_alloc_quant_table(reinterpret_cast<j_common_ptr>(cinfo));
                std::memcpy(table->quantval, latched->quantval, sizeof table->quantval);
                c.quant_table = table;
            }
        }
    }
}

// What one run of libjpeg is asked for and gives back; it lives in the caller's frame.
struct Job {
    bool sizeOnly = false;
    int width = 0, height = 0;  // wanted output size
    int imageWidth = 0, imageHeight = 0;
    PixelTarget target;
    DecodeControl* control = nullptr;
    std::optional<BoxScaler>* scaler = nullptr;
    std::vector<std::uint8_t>* rows = nullptr;
    ByteSource* file = nullptr;
    std::unique_ptr<MultiScan>* multiScan = nullptr;  // made for a file of several scans
};

// Every libjpeg call, under one setjmp. Only pointers and integers live in this frame.
Failure Run(Decompressor& d, ByteReader& reader, Job& job) {
    j_decompress_ptr cinfo = &d.cinfo;
    if (setjmp(d.errors.jump)) return d.errors.failure;
    jpeg_create_decompress(cinfo);
    d.Limit(job.control);
    d.source.Attach(cinfo, reader);
    jpeg_read_header(cinfo, TRUE);
    // Sizes as the picture stands upright: a photo taken upright is stored on its side.
    const int orientation = d.exifSeen ? ExifOrientation(reinterpret_cast<const std::uint8_t*>(d.exif), d.exifLength) : 1;
    const bool swap = SwapsSides(orientation);
    const int storedWidth = static_cast<int>(cinfo->image_width), storedHeight = static_cast<int>(cinfo->image_height);
    job.imageWidth = swap ? storedHeight : storedWidth;
    job.imageHeight = swap ? storedWidth : storedHeight;
    const bool multiScan = jpeg_has_multiple_scans(cinfo) != FALSE;
    const std::uint64_t pictureBlocks = PictureBlocks(cinfo);
    // Arithmetic coding may code a block in next to no bits, so a single-scan file's
    // bytes do not bound its work as Huffman codes do: each of its blocks costs a visit
    // of all 64 coefficients, weighed twice, within 300M (about 100 MP at 4:2:0, 50 MP at
    // 4:4:4).
    if (!multiScan && cinfo->arith_code && 2 * 64 * pictureBlocks > kMaxSingleScanVisits) return Failure::TooMuchWork;
    if (job.sizeOnly) return Failure::None;
    d.icc.Assemble(job.control->colours);
    job.control->colours.grey = cinfo->jpeg_color_space == JCS_GRAYSCALE;

    // CMYK and YCCK (print workflows) come out as CMYK, turned into RGB row by row.
    const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
    cinfo->out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRX;
    // Chroma upsampled by repeating samples (libjpeg's merged upsampler): the box filter
    // averages right after, and this saves a fifth of the decode.
    cinfo->do_fancy_upsampling = FALSE;
    cinfo->scale_num = 1;
    cinfo->scale_denom = static_cast<unsigned>(JpegScaleDenominator(
        storedWidth, storedHeight, swap ? job.height : job.width, swap ? job.width : job.height));
    job.control->counters.scansRead = 1;
    Band* band = nullptr;
    if (multiScan) {
        // Given out scan by scan as their rows come (buffered-image mode), with no
        // smoothing of blocks whose coefficients a cut file lacks: that looks at the
        // rows around a block, which the band does not hold.
        cinfo->buffered_image = TRUE;
        cinfo->do_block_smoothing = FALSE;
        job.multiScan->reset(new MultiScan);
        MultiScan& m = **job.multiScan;
        const Failure started = StartScans(d, *job.file, m, *job.control);
        if (started != Failure::None) return started;
        band = &m.band;
        jpeg_start_decompress(cinfo);
        TakeQuantTables(cinfo, m);
        jpeg_start_output(cinfo, 1);
    } else {
        jpeg_start_decompress(cinfo);
    }
    if (cinfo->output_components != 4) return Failure::Damaged;

    const int outWidth = static_cast<int>(cinfo->output_width);
    job.scaler->emplace(outWidth, static_cast<int>(cinfo->output_height), job.target.pixels,
                        job.width, job.height, orientation);
    constexpr int maxRows = 16;
    const int batch = cinfo->rec_outbuf_height < maxRows ? cinfo->rec_outbuf_height : maxRows;
    const std::size_t stride = static_cast<std::size_t>(outWidth) * 4;
    job.rows->resize(stride * static_cast<std::size_t>(batch));
    JSAMPROW rowPointers[maxRows];
    for (int i = 0; i < batch; ++i) rowPointers[i] = job.rows->data() + stride * static_cast<std::size_t>(i);

    // A single-scan file whose data ends early (cut short, or an end-of-image marker in
    // the middle) decodes the rest as grey blocks, at a cost per block: a header claiming
    // a huge picture followed by nothing would keep the decoder busy for seconds. Once
    // libjpeg has met the end-of-image marker, the rows from a little past there (it
    // decodes at most a row of MCUs ahead of what it gives out) are pushed as grey. Not
    // so with arithmetic coding, whose data may end well before its last decisions (the
    // encoder leaves out the zero bytes at the end): the marker there is no early end.
    const JDIMENSION outputRowsPerRow =
        (cinfo->output_height + cinfo->total_iMCU_rows - 1) / std::max<JDIMENSION>(cinfo->total_iMCU_rows, 1);
    std::optional<JDIMENSION> endSeenAt;
    // A file of several scans: once every scan's data has ended, the rows that follow
    // are all the row libjpeg gave out first after that, pushed as they are.
    const JDIMENSION rowsPerBand = static_cast<JDIMENSION>(cinfo->max_v_samp_factor * cinfo->min_DCT_scaled_size);
    const JSAMPLE* lastRow = nullptr;
    while (cinfo->output_scanline < cinfo->output_height) {
        if (band && lastRow && band->uniformFrom < cinfo->total_iMCU_rows &&
            cinfo->output_scanline > band->uniformFrom * rowsPerBand) {
            for (JDIMENSION y = cinfo->output_scanline; y < cinfo->output_height; ++y) (*job.scaler)->PushRow(lastRow);
            job.control->counters.rowsDecoded += static_cast<int>(cinfo->output_height - cinfo->output_scanline);
            break;
        }
        if (!multiScan && !cinfo->arith_code && cinfo->unread_marker == JPEG_EOI) {
            if (!endSeenAt) endSeenAt = cinfo->output_scanline;
            if (cinfo->output_scanline > *endSeenAt + 2 * outputRowsPerRow) {
                std::fill(job.rows->begin(), job.rows->begin() + static_cast<std::ptrdiff_t>(stride), JSAMPLE{0x80});
                for (JDIMENSION y = cinfo->output_scanline; y < cinfo->output_height; ++y)
                    (*job.scaler)->PushRow(job.rows->data());
                job.control->counters.rowsDecoded += static_cast<int>(cinfo->output_height - cinfo->output_scanline);
                break;
            }
        }
        const JDIMENSION got = jpeg_read_scanlines(cinfo, rowPointers, static_cast<JDIMENSION>(batch));
        if (got == 0) return Failure::Damaged;
        for (JDIMENSION i = 0; i < got; ++i) {
            if (cmyk) CmykToBgrx(rowPointers[i], outWidth, cinfo->saw_Adobe_marker != FALSE);
            (*job.scaler)->PushRow(rowPointers[i]);
        }
        lastRow = rowPointers[got - 1];
        job.control->counters.rowsDecoded += static_cast<int>(got);
    }
    job.control->counters.workingBytes = job.rows->size() + (*job.scaler)->WorkingBytes();
    if (band) job.control->counters.workingBytes += band->bytes + (*job.multiScan)->bufferBytes;
    return (*job.scaler)->Finished() ? Failure::None : Failure::Damaged;
}

}  // namespace

Failure ReadJpegSize(ByteSource& source, int& width, int& height) {
    ByteReader reader(source, 4096);
    auto d = std::make_unique<Decompressor>();
    Job job;
    job.sizeOnly = true;
    const Failure failure = Run(*d, reader, job);
    if (failure != Failure::None) return failure;
    if (job.imageWidth <= 0 || job.imageHeight <= 0) return Failure::Damaged;
    width = job.imageWidth;
    height = job.imageHeight;
    return Failure::None;
}

Failure DecodeJpeg(ByteSource& source, const PixelTarget& target, DecodeControl& control) {
    ByteReader reader(source);
    std::optional<BoxScaler> scaler;
    std::vector<std::uint8_t> rows;
    std::unique_ptr<MultiScan> multiScan;
    auto d = std::make_unique<Decompressor>();
    Job job;
    job.width = target.width;
    job.height = target.height;
    job.target = target;
    job.control = &control;
    job.scaler = &scaler;
    job.rows = &rows;
    job.file = &source;
    job.multiScan = &multiScan;
    return Run(*d, reader, job);
}

}  // namespace media
