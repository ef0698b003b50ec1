// libjpeg-turbo's compressor behind the fixture writers. No Windows header here: it
// would define its own `boolean`, unlike libjpeg's.
#include "tests/support/JpegWriter.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include <jpeglib.h>

namespace testsupport {

namespace {

// Encodes pixels as JPEG files in memory and builds the EXIF data that can go with them. The
// public encoders fill a Layout and pass a row maker to Write, directly or through Encode, which
// checks the number of pixels first. Write owns the buffers and calls Compress, which makes the
// libjpeg calls in the order the library needs. An error in libjpeg goes through Jump back into
// Compress, and the caller gets an empty string.
struct Errors {
    // Must stay the first member: libjpeg knows only this part, and Jump casts its address back to
    // Errors.
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

// libjpeg requires that error_exit does not return, and its default one ends the process; this
// makes the setjmp in Compress return 1.
[[noreturn]] void Jump(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<Errors*>(cinfo->err)->jump, 1); }

// Row y of components as the compressor takes them, made on demand.
using RowMaker = std::function<void(int y, unsigned char* row)>;

void RgbRow(const std::vector<std::uint32_t>& pixels, int width, int y, unsigned char* row) {
    for (int x = 0; x < width; ++x) {
        const std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
        row[3 * x] = static_cast<unsigned char>(p >> 16);
        row[3 * x + 1] = static_cast<unsigned char>(p >> 8);
        row[3 * x + 2] = static_cast<unsigned char>(p);
    }
}

void CmykRow(const std::vector<std::uint32_t>& pixels, int width, int y, unsigned char* row) {
    for (int x = 0; x < width; ++x) {
        const std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
        // The top byte is the first component: 0x11223344 becomes 11 22 33 44. The values are not
        // inverted.
        for (int k = 0; k < 4; ++k) row[4 * x + k] = static_cast<unsigned char>(p >> (24 - 8 * k));
    }
}

// What a file is made of besides its pixels.
struct Layout {
    // ycck and adobe are read only when cmyk is set.
    bool cmyk = false, ycck = false, adobe = false;
    JpegOptions options;
    std::string exif;                    // an APP1 segment when not empty
};

// Everything under one setjmp; the caller's frame holds the only objects with destructors.
bool Compress(jpeg_compress_struct& cinfo, Errors& errors, unsigned char** buffer, unsigned long* size,
              int width, int height, const RowMaker& make, const Layout& layout, std::vector<unsigned char>& row,
              std::vector<jpeg_scan_info>& scans) {
    const bool cmyk = layout.cmyk;
    const JpegOptions& options = layout.options;
    // Has to come before the first libjpeg call, since jpeg_create_compress can already raise an
    // error.
    if (setjmp(errors.jump)) return false;
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, buffer, size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = cmyk ? 4 : 3;
    cinfo.in_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    // Reads in_color_space, so that is set before; the settings below change its defaults and so
    // come after it.
    jpeg_set_defaults(&cinfo);
    if (cmyk) {
        jpeg_set_colorspace(&cinfo, layout.ycck ? JCS_YCCK : JCS_CMYK);
        // jpeg_set_colorspace sets this flag itself, so it is overridden only afterwards.
        cinfo.write_Adobe_marker = layout.adobe ? TRUE : FALSE;
    } else if (options.grey) {
        jpeg_set_colorspace(&cinfo, JCS_GRAYSCALE);
    }
    jpeg_set_quality(&cinfo, options.quality, TRUE);
    // Sampling 1 x 1 for every component, in place of the halved chroma that jpeg_set_colorspace
    // chose.
    if (options.fullChroma) {
        for (int c = 0; c < cinfo.num_components; ++c)
            cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
    }
    cinfo.restart_in_rows = options.restartRows;
    cinfo.arith_code = options.arithmetic ? TRUE : FALSE;
    // The script depends on the number of components, so the colour space is settled first. Scans
    // given in the options replace it below.
    if (options.progressive) jpeg_simple_progression(&cinfo);
    for (const JpegScanScript& s : options.scans) {
        jpeg_scan_info info{s.components, {s.component[0], s.component[1], s.component[2], s.component[3]},
                            s.ss, s.se, s.ah, s.al};
        scans.push_back(info);
    }
    if (!scans.empty()) {
        // libjpeg keeps this pointer, so scans must not grow from here on and must live until the
        // compression is finished.
        cinfo.scan_info = scans.data();
        cinfo.num_scans = static_cast<int>(scans.size());
    }
    jpeg_start_compress(&cinfo, TRUE);
    // Markers are accepted only between jpeg_start_compress and the first row.
    if (!layout.exif.empty())
        jpeg_write_marker(&cinfo, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(layout.exif.data()),
                          static_cast<unsigned>(layout.exif.size()));
    // Sized by the input's components: a grey file still takes 3 bytes a pixel, which libjpeg
    // turns into grey.
    row.resize(static_cast<std::size_t>(width) * cinfo.input_components);
    JSAMPROW rows[1] = {row.data()};
    for (int y = 0; y < height; ++y) {
        make(y, row.data());
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    return true;
}

std::string Write(int width, int height, const RowMaker& make, const Layout& layout) {
    jpeg_compress_struct cinfo;
    // With its memory manager null, jpeg_destroy_compress does nothing harmful even if
    // jpeg_create_compress failed.
    std::memset(&cinfo, 0, sizeof cinfo);
    Errors errors;
    cinfo.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = Jump;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    std::vector<unsigned char> row;
    std::vector<jpeg_scan_info> scans;
    const bool ok = Compress(cinfo, errors, &buffer, &size, width, height, make, layout, row, scans);
    jpeg_destroy_compress(&cinfo);
    std::string bytes;
    // jpeg_finish_compress stores the final address and size, so they are used only after success.
    if (ok) bytes.assign(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return bytes;
}

// The pixels' rows, through one of the row makers above.
std::string Encode(int width, int height, const std::vector<std::uint32_t>& pixels, const Layout& layout) {
    // An empty picture or a wrong number of pixels gives an empty string before libjpeg is
    // involved.
    if (width <= 0 || height <= 0 || pixels.size() != static_cast<std::size_t>(width) * height) return {};
    const auto rowOf = layout.cmyk ? CmykRow : RgbRow;
    return Write(width, height, [&](int y, unsigned char* row) { rowOf(pixels, width, y, row); }, layout);
}

}  // namespace

std::string EncodeJpeg(int width, int height, const std::vector<std::uint32_t>& rgb, const JpegOptions& options) {
    Layout layout;
    layout.options = options;
    if (options.orientation > 0 || !options.dateTaken.empty())
        layout.exif = ExifSegment(options.orientation, options.dateTaken);
    return Encode(width, height, rgb, layout);
}

std::string EncodeJpegRows(int width, int height, const std::function<void(int y, std::uint32_t* rgb)>& make,
                           const JpegOptions& options) {
    if (width <= 0 || height <= 0) return {};
    Layout layout;
    layout.options = options;
    if (options.orientation > 0 || !options.dateTaken.empty())
        layout.exif = ExifSegment(options.orientation, options.dateTaken);
    // One row is reused for the whole picture, so tall pictures need little memory. RgbRow below
    // gets row 0 for that reason, and pixels that make leaves unset keep the colours of the row
    // before.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width));
    return Write(width, height, [&](int y, unsigned char* row) {
        make(y, pixels.data());
        RgbRow(pixels, width, 0, row);
    }, layout);
}

std::string EncodeCmykJpeg(int width, int height, const std::vector<std::uint32_t>& cmyk, bool ycck, bool adobe,
                           const JpegOptions& options) {
    // The orientation and date in options are not written here, as layout.exif stays empty.
    Layout layout;
    layout.cmyk = true;
    layout.ycck = ycck;
    layout.adobe = adobe;
    layout.options = options;
    return Encode(width, height, cmyk, layout);
}

std::string EncodeSlowJpeg(int width, int height) {
    // Alternating red and cyan pixels: every component's block has its highest
    // frequency, the last coefficient, at 9 to 10 bits, and little else.
    const auto make = [width](int y, unsigned char* row) {
        for (int x = 0; x < width; ++x) {
            // Odd sums are red: (0, 0) is cyan, (1, 0) and (0, 1) are red, so neighbours differ
            // both across and down.
            const bool red = ((x + y) & 1) != 0;
            row[3 * x] = red ? 255 : 0;
            row[3 * x + 1] = row[3 * x + 2] = red ? 0 : 255;
        }
    };
    // The DC of all three; then per component its band 1 to 63 from bit 8 on, refined
    // bit by bit: nine scans that each visit every coefficient of every block.
    Layout layout;
    // Quality 100 makes every quantizer 1, so the high coefficients keep their full size.
    layout.options.quality = 100;
    layout.options.fullChroma = true;
    layout.options.arithmetic = true;
    layout.options.scans.push_back({3, {0, 1, 2, 0}, 0, 0, 0, 0});
    // Scans of these bands may hold only one component, hence a series for each: 1 + 3 x 9 = 28
    // scans in all. The refinements run from (8, 7) down to (1, 0), each starting at the bit where
    // the last one ended.
    for (int c = 0; c < 3; ++c) {
        layout.options.scans.push_back({1, {c, 0, 0, 0}, 1, 63, 0, 8});
        for (int bit = 8; bit > 0; --bit) layout.options.scans.push_back({1, {c, 0, 0, 0}, 1, 63, bit, bit - 1});
    }
    return Write(width, height, make, layout);
}

std::string ExifOrientationSegment(int orientation, bool bigEndian) {
    std::string s("Exif\0\0", 6);
    // The tag 0x0112 becomes 01 12 in big-endian order and 12 01 in little-endian; put32 orders
    // its two halves to match.
    auto put16 = [&](unsigned v) {
        if (bigEndian) s += {static_cast<char>(v >> 8), static_cast<char>(v)};
        else s += {static_cast<char>(v), static_cast<char>(v >> 8)};
    };
    auto put32 = [&](unsigned v) {
        if (bigEndian) { put16(v >> 16); put16(v & 0xFFFF); }
        else { put16(v & 0xFFFF); put16(v >> 16); }
    };
    s += bigEndian ? "MM" : "II";
    put16(42);
    put32(8);        // IFD0 right after the TIFF header
    put16(1);        // one entry
    put16(0x0112);   // orientation
    put16(3);        // SHORT
    put32(1);        // one value, held in the entry itself
    // A SHORT sits in the first 2 of the value's 4 bytes in either byte order, so the zero filling
    // comes after it.
    put16(static_cast<unsigned>(orientation));
    put16(0);
    put32(0);        // no next IFD
    return s;
}

std::string ExifSegment(int orientation, const std::string& dateTaken) {
    if (dateTaken.empty()) return ExifOrientationSegment(orientation);
    std::string s("Exif\0\0", 6);
    auto put16 = [&](unsigned v) { s += {static_cast<char>(v), static_cast<char>(v >> 8)}; };
    auto put32 = [&](unsigned v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    // The TIFF header, IFD0 (the orientation and the EXIF directory's place), the EXIF
    // directory with DateTimeOriginal, then the date's text; offsets from the header.
    const unsigned ifd0Entries = orientation > 0 ? 2 : 1;
    // A directory is 2 bytes of count, 12 an entry and 4 for the next one's place. With an
    // orientation exifAt is 8 + 2 + 24 + 4 = 38 and textAt 56; without one they are 26 and 44. The
    // six bytes of "Exif" and its zeros are not counted.
    const unsigned exifAt = 8 + 2 + 12 * ifd0Entries + 4;
    const unsigned textAt = exifAt + 2 + 12 + 4;
    // The closing nul is part of an ASCII value and is counted in its length.
    const std::string text = dateTaken + '\0';
    s += "II";
    put16(42);
    put32(8);
    put16(ifd0Entries);
    if (orientation > 0) {
        put16(0x0112), put16(3), put32(1);
        put16(static_cast<unsigned>(orientation)), put16(0);
    }
    // The directory's place, as one LONG. It follows the orientation because TIFF wants entries in
    // rising order of tag.
    put16(0x8769), put16(4), put32(1), put32(exifAt);
    put32(0);
    put16(1);
    put16(0x9003), put16(2), put32(static_cast<unsigned>(text.size())), put32(textAt);
    put32(0);
    // The text goes right after the EXIF directory, which is where textAt points.
    return s + text;
}

}  // namespace testsupport
