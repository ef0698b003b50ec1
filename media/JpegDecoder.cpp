// JPEG decoding with libjpeg-turbo. libjpeg reports errors by calling error_exit, which
// here jumps back to the one function that makes libjpeg calls; that function holds only
// plain data, so the jump skips no destructor. Warnings (a truncated file, corrupt data)
// are not errors: libjpeg goes on with what it has.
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

#include "media/BoxScaler.h"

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

[[noreturn]] void JumpOnError(j_common_ptr cinfo) {
    auto* errors = reinterpret_cast<ErrorManager*>(cinfo->err);
    if (errors->failure == Failure::None)
        errors->failure = errors->pub.msg_code == JERR_OUT_OF_MEMORY || errors->pub.msg_code == JERR_NO_BACKING_STORE
                              ? Failure::TooLarge
                              : Failure::Damaged;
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
//   at least 16M in all, and never more than 300M: about one and a half times what a
//   well-formed 50 MP progressive photo takes.
// - Memory: a file of several scans holds every coefficient of the picture at its full
//   size while it decodes, at any scale (128 bytes a block): at most 160 MB of them,
//   which takes 4:2:0 progressive photos up to about 53 MP and 4:4:4 up to about 26 MP.
//   A baseline file holds a few rows at the scaled size only, so any size libjpeg
//   accepts decodes in little memory.
constexpr int kMaxScans = 100;
constexpr std::uint64_t kVisitsPerBlock = 1024;
constexpr std::uint64_t kMinVisits = 16u << 20;
constexpr std::uint64_t kMaxVisits = 300u << 20;
constexpr std::uint64_t kMaxCoefficientBytes = 160u << 20;
// libjpeg's own allocations besides the coefficients: row buffers at the scaled size,
// tables, the saved EXIF block.
constexpr std::uint64_t kWorkingMemory = 32u << 20;

// libjpeg's progress monitor, with what the decode was handed.
struct Progress {
    jpeg_progress_mgr pub{};
    DecodeControl* control = nullptr;
    bool consuming = false;        // reading the scans of a multi-scan file
    std::uint64_t budget = 0;      // coefficient visits the scans may make
};

// The blocks one row of MCUs of the current scan holds: a scan of one component is a
// row of its blocks v_samp_factor high, an interleaved scan MCUs of several blocks.
std::uint64_t BlocksPerRow(j_decompress_ptr d) {
    std::uint64_t blocks = std::uint64_t{d->MCUs_per_row} * static_cast<std::uint64_t>(d->blocks_in_MCU);
    if (d->comps_in_scan == 1 && d->cur_comp_info[0]) blocks *= static_cast<std::uint64_t>(d->cur_comp_info[0]->v_samp_factor);
    return blocks;
}

// The coefficient visits of one row of MCUs of the current scan, weighed.
std::uint64_t VisitsPerRow(j_decompress_ptr d) {
    const int band = d->Se >= d->Ss ? d->Se - d->Ss + 1 : 1;
    return BlocksPerRow(d) * static_cast<std::uint64_t>(band) * (d->arith_code ? 2u : 1u);
}

// Called by libjpeg before every row of MCUs it reads and every batch of rows it gives
// out: the place to notice a cancel and to stop files that would take too long.
void Monitor(j_common_ptr cinfo) {
    auto* progress = reinterpret_cast<Progress*>(cinfo->progress);
    DecodeControl* control = progress->control;
    if (control && control->Cancelled()) Stop(cinfo, Failure::Cancelled);
    if (!cinfo->is_decompressor) return;
    const auto d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (control) control->counters.scansRead = d->input_scan_number;
    if (d->input_scan_number > kMaxScans) Stop(cinfo, Failure::TooMuchWork);
    if (!progress->consuming || !control) return;
    control->counters.blocksVisited += BlocksPerRow(d);
    control->counters.coefficientsVisited += VisitsPerRow(d);
    if (control->counters.coefficientsVisited > progress->budget) Stop(cinfo, Failure::TooMuchWork);
}

// The bytes the coefficients of the whole picture take, as a file of several scans
// holds them (rows of blocks rounded up to the component's sampling factor).
std::uint64_t CoefficientBytes(j_decompress_ptr d) {
    std::uint64_t blocks = 0;
    for (int i = 0; i < d->num_components; ++i) {
        const jpeg_component_info& c = d->comp_info[i];
        const std::uint64_t v = static_cast<std::uint64_t>(c.v_samp_factor > 0 ? c.v_samp_factor : 1);
        const std::uint64_t h = static_cast<std::uint64_t>(c.h_samp_factor > 0 ? c.h_samp_factor : 1);
        const std::uint64_t rows = (c.height_in_blocks + v - 1) / v * v;
        const std::uint64_t columns = (c.width_in_blocks + h - 1) / h * h;
        blocks += rows * columns;
    }
    return blocks * sizeof(JBLOCK);
}

// libjpeg's source manager over a ByteSource: one buffer refilled front to back. At the
// end of the data (a file cut short) it hands out an end-of-image marker, as libjpeg's
// own file source does, so what was decoded so far is kept.
struct Source {
    jpeg_source_mgr pub{};
    ByteReader* reader = nullptr;
    JOCTET buffer[4096];

    static void Init(j_decompress_ptr) {}
    static boolean Fill(j_decompress_ptr cinfo) {
        auto* self = reinterpret_cast<Source*>(cinfo->src);
        std::size_t n = self->reader->Read(self->buffer, sizeof self->buffer);
        if (n == 0) {
            if (self->reader->Failed()) Stop(reinterpret_cast<j_common_ptr>(cinfo), Failure::CannotRead);
            WARNMS(cinfo, JWRN_JPEG_EOF);
            self->buffer[0] = 0xFF;
            self->buffer[1] = JPEG_EOI;
            n = 2;
        }
        self->pub.next_input_byte = self->buffer;
        self->pub.bytes_in_buffer = n;
        return TRUE;
    }
    static void Skip(j_decompress_ptr cinfo, long count) {
        auto* self = reinterpret_cast<Source*>(cinfo->src);
        if (count <= 0) return;
        const auto n = static_cast<std::size_t>(count);
        if (n <= self->pub.bytes_in_buffer) {
            self->pub.next_input_byte += n;
            self->pub.bytes_in_buffer -= n;
            return;
        }
        // Past the buffer: seek, rather than read what is skipped.
        self->reader->Seek(self->reader->Position() + (n - self->pub.bytes_in_buffer));
        self->pub.bytes_in_buffer = 0;
        self->pub.next_input_byte = self->buffer;
    }
    static void Term(j_decompress_ptr) {}

    void Attach(j_decompress_ptr cinfo, ByteReader& from) {
        reader = &from;
        pub.init_source = Init;
        pub.fill_input_buffer = Fill;
        pub.skip_input_data = Skip;
        pub.resync_to_restart = jpeg_resync_to_restart;
        pub.term_source = Term;
        pub.bytes_in_buffer = 0;
        pub.next_input_byte = nullptr;
        cinfo->src = &pub;
    }
};

// The next byte of the marker being read; the source never suspends.
int NextByte(j_decompress_ptr cinfo) {
    jpeg_source_mgr* src = cinfo->src;
    if (src->bytes_in_buffer == 0) (*src->fill_input_buffer)(cinfo);
    --src->bytes_in_buffer;
    return *src->next_input_byte++;
}

// Owns a libjpeg decompressor; destroying it is safe whether or not creation finished.
struct Decompressor {
    Decompressor() {
        std::memset(&cinfo, 0, sizeof cinfo);
        cinfo.err = jpeg_std_error(&errors.pub);
        errors.pub.error_exit = JumpOnError;
        errors.pub.output_message = Silently;
        errors.failure = Failure::None;
    }
    ~Decompressor() { jpeg_destroy_decompress(&cinfo); }
    // Called after jpeg_create_decompress, which clears every field but the error manager.
    void Limit(DecodeControl* control) {
        progress.pub.progress_monitor = Monitor;
        progress.control = control;
        cinfo.progress = &progress.pub;
        // A progressive or multi-scan file holds all its coefficients while it decodes,
        // at any scale; with this limit and no backing store such a decode fails instead.
        cinfo.mem->max_memory_to_use = static_cast<long>(kMaxCoefficientBytes + kWorkingMemory);
        cinfo.client_data = this;
        jpeg_set_marker_processor(&cinfo, JPEG_APP0 + 1, ReadApp1);
    }

    // APP1 markers: the first that holds EXIF data is kept (64 KB at most, what a marker
    // can hold), every other one is passed over unread.
    static boolean ReadApp1(j_decompress_ptr cinfo) {
        auto* self = static_cast<Decompressor*>(cinfo->client_data);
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
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;

    jpeg_decompress_struct cinfo;
    ErrorManager errors;
    Progress progress;
    Source source;
    bool exifSeen = false;
    std::size_t exifLength = 0;  // of the TIFF data after "Exif\0\0"
    JOCTET exif[65536];
};

// The orientation tag (1 to 8) of the EXIF block t of n bytes: a TIFF header in either
// byte order, then IFD0's entries. Anything missing, cut short or out of range gives 1,
// the picture as stored.
int ExifOrientation(const JOCTET* t, std::size_t n) {
    if (n < 8 || (t[0] != 'I' && t[0] != 'M') || t[1] != t[0]) return 1;
    const bool big = t[0] == 'M';
    auto u16 = [&](std::size_t at) { return big ? (t[at] << 8) | t[at + 1] : t[at] | (t[at + 1] << 8); };
    auto u32 = [&](std::size_t at) {
        return big ? (std::uint32_t(u16(at)) << 16) | std::uint32_t(u16(at + 2))
                   : std::uint32_t(u16(at)) | (std::uint32_t(u16(at + 2)) << 16);
    };
    if (u16(2) != 42) return 1;
    const std::uint32_t ifd = u32(4);
    if (ifd < 8 || ifd > n - 2) return 1;
    const int entries = u16(ifd);
    for (int i = 0; i < entries; ++i) {
        const std::size_t e = ifd + 2 + 12 * static_cast<std::size_t>(i);
        if (e + 12 > n) return 1;
        if (u16(e) != 0x0112) continue;
        const int value = u16(e + 8);
        return u16(e + 2) == 3 && u32(e + 4) == 1 && value >= 1 && value <= 8 ? value : 1;  // one SHORT
    }
    return 1;
}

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

// What one run of libjpeg is asked for and gives back; it lives in the caller's frame.
struct Job {
    bool sizeOnly = false;
    int width = 0, height = 0;  // wanted output size
    int imageWidth = 0, imageHeight = 0;
    PixelTarget target;
    DecodeControl* control = nullptr;
    std::optional<BoxScaler>* scaler = nullptr;
    std::vector<std::uint8_t>* rows = nullptr;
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
    const int orientation = d.exifSeen ? ExifOrientation(d.exif, d.exifLength) : 1;
    const bool swap = SwapsSides(orientation);
    const int storedWidth = static_cast<int>(cinfo->image_width), storedHeight = static_cast<int>(cinfo->image_height);
    job.imageWidth = swap ? storedHeight : storedWidth;
    job.imageHeight = swap ? storedWidth : storedHeight;
    const bool multiScan = jpeg_has_multiple_scans(cinfo) != FALSE;
    if (multiScan && CoefficientBytes(cinfo) > kMaxCoefficientBytes) return Failure::TooLarge;
    std::uint64_t pictureBlocks = 0;
    for (int i = 0; i < cinfo->num_components; ++i)
        pictureBlocks += std::uint64_t{cinfo->comp_info[i].width_in_blocks} * cinfo->comp_info[i].height_in_blocks;
    // Arithmetic coding may code a block in next to no bits, so a single-scan file's
    // bytes do not bound its work as Huffman codes do: each of its blocks costs a visit
    // of all 64 coefficients, weighed twice, within the cap a multi-scan file has (about
    // 100 MP at 4:2:0, 50 MP at 4:4:4).
    if (!multiScan && cinfo->arith_code && 2 * 64 * pictureBlocks > kMaxVisits) return Failure::TooMuchWork;
    if (job.sizeOnly) return Failure::None;

    // CMYK and YCCK (print workflows) come out as CMYK, turned into RGB row by row.
    const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
    cinfo->out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRX;
    // Chroma upsampled by repeating samples (libjpeg's merged upsampler): the box filter
    // averages right after, and this saves a fifth of the decode.
    cinfo->do_fancy_upsampling = FALSE;
    cinfo->scale_num = 1;
    cinfo->scale_denom = static_cast<unsigned>(JpegScaleDenominator(
        storedWidth, storedHeight, swap ? job.height : job.width, swap ? job.width : job.height));
    d.progress.budget = std::min(std::max(kVisitsPerBlock * pictureBlocks, kMinVisits), kMaxVisits);
    d.progress.consuming = true;  // a multi-scan file is read whole in jpeg_start_decompress
    jpeg_start_decompress(cinfo);
    d.progress.consuming = false;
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
    while (cinfo->output_scanline < cinfo->output_height) {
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
        job.control->counters.rowsDecoded += static_cast<int>(got);
    }
    job.control->counters.workingBytes = job.rows->size() + (*job.scaler)->WorkingBytes();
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
    auto d = std::make_unique<Decompressor>();
    Job job;
    job.width = target.width;
    job.height = target.height;
    job.target = target;
    job.control = &control;
    job.scaler = &scaler;
    job.rows = &rows;
    return Run(*d, reader, job);
}

}  // namespace media
