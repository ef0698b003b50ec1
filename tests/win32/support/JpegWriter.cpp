// libjpeg-turbo's compressor behind the fixture writers. No Windows header here: it
// would define its own `boolean`, unlike libjpeg's.
#include "support/JpegWriter.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

#include "support/PictureWriter.h"

namespace testsupport {

namespace {

// pub has to stay the first member: libjpeg keeps a pointer to it in cinfo->err, and Jump casts
// that pointer back to Errors to reach jump.
struct Errors {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

// Takes the place of libjpeg's default handler, which would end the process. It must not return,
// so it goes back to the setjmp in Compress.
[[noreturn]] void Jump(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<Errors*>(cinfo->err)->jump, 1); }

// Rows of components as the compressor takes them, made on demand from the pixels.
using RowMaker = void (*)(const std::vector<std::uint32_t>&, int width, int y, unsigned char* row);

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
        // The shifts run 24, 16, 8, 0, so 0xCCMMYYKK comes out in ink order: 0x10203040 becomes 10
        // 20 30 40. Nothing is inverted here.
        for (int k = 0; k < 4; ++k) row[4 * x + k] = static_cast<unsigned char>(p >> (24 - 8 * k));
    }
}

// Everything under one setjmp; the caller's frame holds the only objects with destructors.
bool Compress(jpeg_compress_struct& cinfo, Errors& errors, unsigned char** buffer, unsigned long* size,
              int width, int height, const std::vector<std::uint32_t>& pixels, bool cmyk, bool ycck, bool adobe,
              const JpegOptions& options, const std::string& exif, std::vector<unsigned char>& row) {
    // Set before the first libjpeg call, since creating the compressor can fail too. An error in a
    // later call arrives here as a nonzero return.
    if (setjmp(errors.jump)) return false;
    jpeg_create_compress(&cinfo);
    // Starting from a null buffer, libjpeg allocates the output itself and enlarges it as needed.
    jpeg_mem_dest(&cinfo, buffer, size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = cmyk ? 4 : 3;
    cinfo.in_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    // The defaults depend on in_color_space, so it has to be set before this call. RGB input gets
    // YCbCr as its file format.
    jpeg_set_defaults(&cinfo);
    if (cmyk) {
        jpeg_set_colorspace(&cinfo, ycck ? JCS_YCCK : JCS_CMYK);
        // jpeg_set_colorspace turns the marker on for CMYK and YCCK, so the caller's choice must
        // be stored after it.
        cinfo.write_Adobe_marker = adobe ? TRUE : FALSE;
    }
    // TRUE limits the quantization values to 255, which keeps them valid for baseline files.
    jpeg_set_quality(&cinfo, options.quality, TRUE);
    // The scan script depends on the number and kind of components, so this comes after the colour
    // space is settled.
    if (options.progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    // Extra markers are accepted only between jpeg_start_compress and the first scanline.
    if (!exif.empty())
        jpeg_write_marker(&cinfo, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(exif.data()),
                          static_cast<unsigned>(exif.size()));
    const RowMaker make = cmyk ? CmykRow : RgbRow;
    // The row is sized here but owned by Write, so a longjmp out of this function skips no
    // destructor.
    row.resize(static_cast<std::size_t>(width) * cinfo.input_components);
    JSAMPROW rows[1] = {row.data()};
    for (int y = 0; y < height; ++y) {
        make(pixels, width, y, row.data());
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    // Flushes the last data and stores the final buffer address and size for the caller.
    jpeg_finish_compress(&cinfo);
    return true;
}

bool Write(const std::string& path, int width, int height, const std::vector<std::uint32_t>& pixels, bool cmyk,
           bool ycck, bool adobe, const JpegOptions& options) {
    // The row makers index pixels by width and height without checks of their own, so the count
    // must match exactly.
    if (width <= 0 || height <= 0 || pixels.size() != static_cast<std::size_t>(width) * height) return false;
    jpeg_compress_struct cinfo;
    // Zeroed so that jpeg_destroy_compress finds no memory manager to release if creation fails
    // early.
    std::memset(&cinfo, 0, sizeof cinfo);
    Errors errors;
    cinfo.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = Jump;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    std::vector<unsigned char> row;
    // Orientation 0 leaves the string empty, and Compress then writes no EXIF marker.
    const std::string exif = options.orientation > 0 ? ExifOrientationSegment(options.orientation) : std::string();
    const bool ok = Compress(cinfo, errors, &buffer, &size, width, height, pixels, cmyk, ycck, adobe, options, exif, row);
    jpeg_destroy_compress(&cinfo);
    // buffer and size are read only after a completed compression.
    const bool written = ok && WriteBytes(path, std::string(reinterpret_cast<const char*>(buffer), size));
    std::free(buffer);
    return written;
}

}  // namespace

bool WriteJpeg(const std::string& path, int width, int height, const std::vector<std::uint32_t>& rgb,
               const JpegOptions& options) {
    return Write(path, width, height, rgb, false, false, false, options);
}

bool WriteCmykJpeg(const std::string& path, int width, int height, const std::vector<std::uint32_t>& cmyk,
                   bool ycck, bool adobe) {
    // CMYK files use the default options: quality 90, not progressive, no orientation tag.
    return Write(path, width, height, cmyk, true, ycck, adobe, JpegOptions{});
}

// Builds 32 bytes: 6 of signature, an 8-byte TIFF header, the entry count (2), one entry (12) and
// the next-IFD offset (4).
std::string ExifOrientationSegment(int orientation, bool bigEndian) {
    // The explicit length keeps the two zero bytes, which a plain literal would lose.
    std::string s("Exif\0\0", 6);
    auto put16 = [&](unsigned v) {
        if (bigEndian) s += {static_cast<char>(v >> 8), static_cast<char>(v)};
        else s += {static_cast<char>(v), static_cast<char>(v >> 8)};
    };
    // Both the halves and the bytes within them follow the byte order: 8 becomes 00 00 00 08 or 08
    // 00 00 00.
    auto put32 = [&](unsigned v) {
        if (bigEndian) { put16(v >> 16); put16(v & 0xFFFF); }
        else { put16(v & 0xFFFF); put16(v >> 16); }
    };
    s += bigEndian ? "MM" : "II";
    put16(42);
    // Offsets count from the "II" or "MM" mark, not from the EXIF signature before it.
    put32(8);        // IFD0 right after the TIFF header
    put16(1);        // one entry
    put16(0x0112);   // orientation
    put16(3);        // SHORT
    put32(1);        // one value, held in the entry itself
    put16(static_cast<unsigned>(orientation));
    // A SHORT sits at the start of the 4-byte value field in either byte order, so the padding
    // follows it: big-endian 6 is 00 06 00 00.
    put16(0);
    put32(0);        // no next IFD
    return s;
}

}  // namespace testsupport
