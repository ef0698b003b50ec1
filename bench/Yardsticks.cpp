// The yardstick decodes: each reads the whole file into memory first, as the libraries'
// own tools do.
#include "bench/Yardsticks.h"

#include <cstring>
#include <memory>

#include <libheif/heif.h>
#include <spng.h>
#include <webp/decode.h>

#include "media/BoxScaler.h"
#include "support/PictureWriter.h"

namespace bench {

namespace {

std::uint32_t Le32(const std::uint8_t* p) {
    return p[0] | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}

}  // namespace

bool SpngWholeDecode(const std::string& path, int width, int height, std::vector<std::uint32_t>& out) {
    const std::string file = testsupport::ReadBytes(path);
    std::unique_ptr<spng_ctx, void (*)(spng_ctx*)> ctx(spng_ctx_new(0), spng_ctx_free);
    spng_ihdr ihdr{};
    std::size_t size = 0;
    if (!ctx || spng_set_png_buffer(ctx.get(), file.data(), file.size()) != 0 || spng_get_ihdr(ctx.get(), &ihdr) != 0 ||
        spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &size) != 0)
        return false;
    std::vector<std::uint8_t> rgba(size);
    if (spng_decode_image(ctx.get(), rgba.data(), rgba.size(), SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) != 0) return false;
    const int w = static_cast<int>(ihdr.width), h = static_cast<int>(ihdr.height);
    media::BoxScaler scaler(w, h, width, height, out);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(w) * 4);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* p = rgba.data() + static_cast<std::size_t>(y) * w * 4;
        for (int x = 0; x < w; ++x) {
            row[4 * x] = p[4 * x + 2];
            row[4 * x + 1] = p[4 * x + 1];
            row[4 * x + 2] = p[4 * x];
        }
        scaler.PushRow(row.data());
    }
    return true;
}

bool WebPScaledDecode(const std::string& path, int width, int height, std::vector<std::uint32_t>& out) {
    const std::string file = testsupport::ReadBytes(path);
    WebPDecoderConfig config;
    if (file.empty() || !WebPInitDecoderConfig(&config)) return false;
    out.assign(static_cast<std::size_t>(width) * height, 0);
    config.options.use_scaling = 1;
    config.options.scaled_width = width;
    config.options.scaled_height = height;
    config.output.colorspace = MODE_bgrA;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = reinterpret_cast<std::uint8_t*>(out.data());
    config.output.u.RGBA.stride = width * 4;
    config.output.u.RGBA.size = out.size() * 4;
    return WebPDecode(reinterpret_cast<const std::uint8_t*>(file.data()), file.size(), &config) == VP8_STATUS_OK;
}

bool PlainBmpRead(const std::string& path, int width, int height, std::vector<std::uint32_t>& out) {
    const std::string file = testsupport::ReadBytes(path);
    if (file.size() < 54 || file.compare(0, 2, "BM") != 0) return false;
    const auto* b = reinterpret_cast<const std::uint8_t*>(file.data());
    const std::uint32_t offset = Le32(b + 10);
    const int w = static_cast<int>(Le32(b + 18));
    int h = static_cast<int>(Le32(b + 22));
    const int bits = b[28] | (b[29] << 8);
    const bool topDown = h < 0;
    if (topDown) h = -h;
    if (w <= 0 || h <= 0 || (bits != 24 && bits != 32) || Le32(b + 30) != 0) return false;
    const std::size_t stride = (static_cast<std::size_t>(w) * (bits / 8) + 3) & ~std::size_t{3};
    if (offset + stride * static_cast<std::size_t>(h) > file.size()) return false;
    media::BoxScaler scaler(w, h, width, height, out);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(w) * 4, 0);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* p = b + offset + stride * static_cast<std::size_t>(topDown ? y : h - 1 - y);
        for (int x = 0; x < w; ++x) std::memcpy(&row[4 * x], p + static_cast<std::size_t>(x) * (bits / 8), 3);
        scaler.PushRow(row.data());
    }
    return true;
}

bool HeifWholeDecode(const std::string& path, int width, int height, std::vector<std::uint32_t>& out) {
    const std::string file = testsupport::ReadBytes(path);
    std::unique_ptr<heif_context, void (*)(heif_context*)> ctx(heif_context_alloc(), heif_context_free);
    heif_image_handle* handle = nullptr;
    if (!ctx || heif_context_read_from_memory_without_copy(ctx.get(), file.data(), file.size(), nullptr).code ||
        heif_context_get_primary_image_handle(ctx.get(), &handle).code)
        return false;
    std::unique_ptr<heif_image_handle, void (*)(const heif_image_handle*)> own(handle, heif_image_handle_release);
    std::unique_ptr<heif_decoding_options, void (*)(heif_decoding_options*)> options(heif_decoding_options_alloc(),
                                                                                   heif_decoding_options_free);
    options->convert_hdr_to_8bit = 1;
    heif_image* decoded = nullptr;
    if (heif_decode_image(handle, &decoded, heif_colorspace_RGB, heif_chroma_interleaved_RGB, options.get()).code)
        return false;
    std::unique_ptr<heif_image, void (*)(const heif_image*)> image(decoded, heif_image_release);
    std::size_t stride = 0;
    const std::uint8_t* rgb = heif_image_get_plane_readonly2(decoded, heif_channel_interleaved, &stride);
    const int w = heif_image_get_primary_width(decoded), h = heif_image_get_primary_height(decoded);
    if (!rgb || w <= 0 || h <= 0) return false;
    media::BoxScaler scaler(w, h, width, height, out);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(w) * 4);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* p = rgb + stride * static_cast<std::size_t>(y);
        for (int x = 0; x < w; ++x) {
            row[4 * x] = p[3 * x + 2];
            row[4 * x + 1] = p[3 * x + 1];
            row[4 * x + 2] = p[3 * x];
        }
        scaler.PushRow(row.data());
    }
    return true;
}

}  // namespace bench
