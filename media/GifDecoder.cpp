// GIF decoding with giflib's record-level calls: records up to the first image
// descriptor (keeping the transparency of the graphic control extension before it), then
// that image's rows one at a time, in file order, which for an interlaced image means
// its four passes. Nothing after the image is read, however many frames follow.
#include "media/GifDecoder.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include <gif_lib.h>

#include "media/BoxScaler.h"

namespace media {

namespace {

// giflib reads through this, so the bytes it takes are counted, and a cancel is seen at
// its next read: giflib reads each data sub-block apart, and after an image's last row it
// reads whatever sub-blocks follow, which a file may make millions.
struct Input {
    ByteReader* reader;
    DecodeControl* control;
    bool cancelled = false;
};

int Read(GifFileType* gif, GifByteType* buffer, int length) {
    auto* input = static_cast<Input*>(gif->UserData);
    if (input->control->Cancelled()) {
        input->cancelled = true;
        return 0;  // a read that fails: giflib gives up
    }
    const std::size_t n = input->reader->Read(buffer, static_cast<std::size_t>(length));
    input->control->counters.bytesRead += n;
    return static_cast<int>(n);
}

struct GifCloser {
    void operator()(GifFileType* gif) const { DGifCloseFile(gif, nullptr); }
};
using GifPtr = std::unique_ptr<GifFileType, GifCloser>;

// Reads records up to and with the first image descriptor. transparent is the index the
// last graphic control extension before it names, or NO_TRANSPARENT_COLOR. Damaged at the
// trailer (no image at all) and at a broken record, TooMuchWork past the header reader's
// limit of blocks (which it has checked already), Cancelled on a cancel.
Failure ReadToFirstImage(GifFileType* gif, const DecodeControl& control, int& transparent) {
    transparent = NO_TRANSPARENT_COLOR;
    for (int blocks = 0;;) {
        if (control.Cancelled()) return Failure::Cancelled;
        GifRecordType type;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) return Failure::Damaged;
        if (type == IMAGE_DESC_RECORD_TYPE) return DGifGetImageDesc(gif) != GIF_ERROR ? Failure::None : Failure::Damaged;
        if (type != EXTENSION_RECORD_TYPE) return Failure::Damaged;
        if (++blocks > kGifMaxHeaderBlocks) return Failure::TooMuchWork;
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return Failure::Damaged;
        GraphicsControlBlock gcb;
        if (code == GRAPHICS_EXT_FUNC_CODE && block && DGifExtensionToGCB(block[0], block + 1, &gcb) == GIF_OK)
            transparent = gcb.TransparentColor;
        else if (code == PLAINTEXT_EXT_FUNC_CODE)
            transparent = NO_TRANSPARENT_COLOR;  // that extension was for the text
        while (block) {
            if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return Failure::Damaged;
            if (block && ++blocks > kGifMaxHeaderBlocks) return Failure::TooMuchWork;
        }
    }
}

// Colour index to a B,G,R,X pixel as the scaler takes it. Indices past the colour table
// and the transparent one are black: the picture lies over black.
std::array<std::uint32_t, 256> Palette(const ColorMapObject& map, int transparent) {
    std::array<std::uint32_t, 256> palette{};
    const int count = std::min(map.ColorCount, 256);
    for (int i = 0; i < count; ++i) {
        const GifColorType& c = map.Colors[i];
        palette[static_cast<std::size_t>(i)] = c.Blue | (c.Green << 8) | (std::uint32_t{c.Red} << 16);
    }
    if (transparent >= 0 && transparent < 256) palette[static_cast<std::size_t>(transparent)] = 0;
    return palette;
}

Failure Decode(ByteSource& source, const PictureHeader& header, const PixelTarget& target, DecodeControl& control) {
    ByteReader reader(source);
    Input input{&reader, &control};
    // What giflib's failing read means: a cancel, or damage.
    auto failed = [&input](Failure failure) { return input.cancelled ? Failure::Cancelled : failure; };
    int error = 0;
    GifPtr gif(DGifOpen(&input, Read, &error));
    if (!gif) return failed(Failure::Damaged);
    int transparent = NO_TRANSPARENT_COLOR;
    if (const Failure f = ReadToFirstImage(gif.get(), control, transparent); f != Failure::None) return failed(f);
    ++control.counters.imagesRead;
    const GifImageDesc& image = gif->Image;
    if (!DecodeSizeAllowed(image.Width, image.Height)) return Failure::TooLarge;
    // A GIF without any colour table is allowed to leave the colours to the viewer; no
    // encoder in use writes one, and there is nothing sensible to show.
    const ColorMapObject* map = image.ColorMap ? image.ColorMap : gif->SColorMap;
    if (!map) return Failure::Damaged;
    const std::array<std::uint32_t, 256> palette = Palette(*map, transparent);

    // The image's part of the screen; the rest of the screen is black.
    const int screenWidth = header.width, screenHeight = header.height;
    const int left = image.Left, top = std::min(image.Top, screenHeight);
    const int visibleLeft = std::min(left, screenWidth);
    const int visibleRight = std::min(screenWidth, left + image.Width);
    const int rowsOnScreen = std::clamp(screenHeight - top, 0, image.Height);

    BoxScaler scaler(screenWidth, screenHeight, target.pixels, target.width, target.height, 1,
                     image.Interlace ? BoxScaler::RowOrder::Any : BoxScaler::RowOrder::TopDown);
    std::vector<GifPixelType> indices(static_cast<std::size_t>(image.Width));
    std::vector<std::uint32_t> row(static_cast<std::size_t>(screenWidth), 0);
    auto push = [&](int y, const std::vector<std::uint32_t>& pixels) {
        scaler.PushRowAt(y, reinterpret_cast<const std::uint8_t*>(pixels.data()));
        ++control.counters.rowsDecoded;
    };
    // The screen around the image is black, which costs the scaler no pixel. Rows in
    // order need the rows above it first, given once its first row has decoded.
    bool above = image.Interlace;
    auto pushAbove = [&] {
        if (above) return;
        above = true;
        scaler.PushBlackRows(top);
    };

    // Passes of (first row, step): one for a plain image, four for an interlaced one.
    static const int plain[][2] = {{0, 1}};
    static const int interlaced[][2] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};
    const int (*passes)[2] = image.Interlace ? interlaced : plain;
    const int passCount = image.Interlace ? 4 : 1;
    bool damaged = false;
    int rowsRead = 0;
    for (int pass = 0; pass < passCount && !damaged; ++pass) {
        for (int r = passes[pass][0]; r < image.Height; r += passes[pass][1]) {
            if (control.Cancelled()) return Failure::Cancelled;
            // Rows come in order: below the screen there is nothing more to see.
            if (!image.Interlace && r >= rowsOnScreen) break;
            if (DGifGetLine(gif.get(), indices.data(), image.Width) == GIF_ERROR) {
                damaged = true;
                break;
            }
            ++rowsRead;
            if (r >= rowsOnScreen) continue;
            for (int x = visibleLeft; x < visibleRight; ++x)
                row[static_cast<std::size_t>(x)] = palette[indices[static_cast<std::size_t>(x - left)]];
            pushAbove();
            push(top + r, row);
        }
    }
    if (input.cancelled) return Failure::Cancelled;
    if (damaged && rowsRead == 0) return Failure::Damaged;

    // What the image did not give, below it or past damage, is black; for a plain image
    // these rows all follow the last one given.
    scaler.FinishWithBlack();
    control.counters.workingBytes = indices.size() + row.size() * sizeof(std::uint32_t) + scaler.WorkingBytes();
    return Failure::None;
}

}  // namespace

Failure DecodeGif(ByteSource& source, const PictureHeader& header, const PixelTarget& target, DecodeControl& control) {
    return Decode(source, header, target, control);
}

}  // namespace media
