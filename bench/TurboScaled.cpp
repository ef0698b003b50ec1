// The yardstick decode. No Windows header here: it would define its own `boolean`.
#include "bench/TurboScaled.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include <jpeglib.h>

#include "win32/platform/Utf8.h"

namespace bench {

namespace {

struct Errors {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};
[[noreturn]] void Jump(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<Errors*>(cinfo->err)->jump, 1); }

bool Run(jpeg_decompress_struct& cinfo, Errors& errors, std::FILE* file, int denominator,
         std::vector<std::uint8_t>& out) {
    if (setjmp(errors.jump)) return false;
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, file);
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_EXT_BGRX;
    cinfo.scale_num = 1;
    cinfo.scale_denom = static_cast<unsigned>(denominator);
    jpeg_start_decompress(&cinfo);
    const std::size_t stride = static_cast<std::size_t>(cinfo.output_width) * 4;
    out.resize(stride * cinfo.output_height);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out.data() + stride * cinfo.output_scanline;
        if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) return false;
    }
    jpeg_finish_decompress(&cinfo);
    return true;
}

}  // namespace

bool TurboScaledDecode(const std::string& path, int denominator, std::vector<std::uint8_t>& out) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(_wfopen(win32::Widen(path).c_str(), L"rb"), std::fclose);
    if (!file) return false;
    jpeg_decompress_struct cinfo;
    std::memset(&cinfo, 0, sizeof cinfo);
    Errors errors;
    cinfo.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = Jump;
    const bool ok = Run(cinfo, errors, file.get(), denominator, out);
    jpeg_destroy_decompress(&cinfo);
    return ok;
}

}  // namespace bench
