// Writes GIF fixtures through giflib's streaming encoder into memory. Repeats are copies
// of the last image's encoded bytes, so a file of thousands of large frames costs one
// frame's encoding.
#include "tests/support/GifWriter.h"

#include <memory>

#include <gif_lib.h>

namespace testsupport {

namespace {

int Append(GifFileType* gif, const GifByteType* bytes, int length) {
    static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(bytes),
                                                     static_cast<std::size_t>(length));
    return length;
}

struct MapDeleter {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

// giflib takes colour tables of 2, 4, ... 256 entries; the rest is black.
std::unique_ptr<ColorMapObject, MapDeleter> MakeMap(const std::vector<std::uint32_t>& palette) {
    int size = 2;
    while (size < static_cast<int>(palette.size())) size *= 2;
    std::vector<GifColorType> colours(static_cast<std::size_t>(size), GifColorType{0, 0, 0});
    for (std::size_t i = 0; i < palette.size(); ++i)
        colours[i] = GifColorType{static_cast<GifByteType>(palette[i] >> 16), static_cast<GifByteType>(palette[i] >> 8),
                                  static_cast<GifByteType>(palette[i])};
    return std::unique_ptr<ColorMapObject, MapDeleter>(GifMakeMapObject(size, colours.data()));
}

bool PutImage(GifFileType* gif, const GifImage& image) {
    if (image.width <= 0 || image.height <= 0 ||
        image.indices.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height))
        return false;
    if (image.control) {
        GraphicsControlBlock gcb{};
        gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
        gcb.TransparentColor = image.transparent >= 0 ? image.transparent : NO_TRANSPARENT_COLOR;
        GifByteType bytes[4];
        const std::size_t n = EGifGCBToExtension(&gcb, bytes);
        if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(n), bytes) == GIF_ERROR) return false;
    }
    if (EGifPutImageDesc(gif, image.left, image.top, image.width, image.height, image.interlaced, nullptr) ==
        GIF_ERROR)
        return false;
    std::vector<int> rows;
    if (image.interlaced) {
        rows = InterlacedRowOrder(image.height);
    } else {
        for (int r = 0; r < image.height; ++r) rows.push_back(r);
    }
    std::vector<GifPixelType> line(static_cast<std::size_t>(image.width));
    for (int r : rows) {
        const std::uint8_t* source = image.indices.data() + static_cast<std::size_t>(r) * image.width;
        line.assign(source, source + image.width);
        if (EGifPutLine(gif, line.data(), image.width) == GIF_ERROR) return false;
    }
    return true;
}

}  // namespace

std::vector<int> InterlacedRowOrder(int height) {
    std::vector<int> rows;
    const int starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int r = starts[pass]; r < height; r += steps[pass]) rows.push_back(r);
    return rows;
}

std::string EncodeGif(const GifPicture& picture) {
    if (picture.palette.empty() || picture.palette.size() > 256 || picture.images.empty()) return {};
    std::string bytes;
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, Append, &error);
    if (!gif) return {};
    const auto map = MakeMap(picture.palette);
    EGifSetGifVersion(gif, true);
    bool ok = map && EGifPutScreenDesc(gif, picture.width, picture.height, 8, 0, map.get()) != GIF_ERROR;
    std::size_t lastStart = 0;
    for (const GifImage& image : picture.images) {
        if (!ok) break;
        lastStart = bytes.size();
        ok = PutImage(gif, image);
    }
    // Every image's data is complete once its last line is in; the trailer comes at close.
    const std::string last = bytes.substr(lastStart);
    for (int i = 0; ok && i < picture.repeatLast; ++i) bytes += last;
    if (EGifCloseFile(gif, &error) == GIF_ERROR) ok = false;
    return ok ? bytes : std::string();
}

}  // namespace testsupport
