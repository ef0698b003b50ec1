// Pictures of any format this program reads: the format told by the content, the size
// by the header, and the decode by the decoder registered for the format. JPEG, GIF, BMP,
// PNG, WebP, HEIC and AVIF are built in; others join with Register. A program that shows
// only JPEG takes JpegOnly() and links no other decoder.
#pragma once

#include <array>
#include <cstddef>

#include "media/ByteSource.h"
#include "media/Picture.h"
#include "media/PictureHeader.h"

namespace media {

struct PictureDecoder {
    // Fills in or corrects what the generic header reader gave (JPEG: libjpeg reads the
    // size and the orientation); null when the header reader's size stands.
    Failure (*readSize)(ByteSource& source, PictureHeader& header) = nullptr;
    // Decodes the picture, the header read, to exactly the target's size.
    Failure (*decode)(ByteSource& source, const PictureHeader& header, const PixelTarget& target,
                      DecodeControl& control) = nullptr;
    // True when the decoder keeps limits of its own on what a decode holds (JPEG decodes
    // at a fraction of the size); otherwise the picture's whole size must be within
    // MaxPictureBytes.
    bool ownLimits = false;
};

// The JPEG decoder, as the dispatch registers it.
PictureDecoder JpegPictureDecoder();

class PictureDecoders {
public:
    // Every built-in format (media/AllPictureDecoders.cpp).
    PictureDecoders();
    // JPEG alone.
    static PictureDecoders JpegOnly();
    // The decoder for format, in place of any there before.
    void Register(PictureFormat format, PictureDecoder decoder);

    // The header, with the size upright and checked against the decoder's limits
    // (TooLarge). NotAPicture for a format without a decoder. With a control, a cancel
    // its flag gives is seen while the header reader walks (ReadPictureHeader).
    Failure ReadHeader(ByteSource& source, PictureHeader& header, const DecodeControl* control = nullptr) const;
    Failure ReadSize(ByteSource& source, int& width, int& height, const DecodeControl* control = nullptr) const;
    // Decodes the picture to exactly the target's size, upright, its colours converted by
    // the control's colour management when it has one. The target's pixels are
    // undefined after a failure.
    Failure Decode(ByteSource& source, const PixelTarget& target, DecodeControl& control) const;
    // Both give CannotRead whenever a read of the source failed, whatever the decoder
    // made of the bytes before it.

private:
    struct NoFormats {};
    explicit PictureDecoders(NoFormats) {}
    Failure Header(ByteSource& source, PictureHeader& header, const DecodeControl* control) const;

    static constexpr std::size_t kFormats = static_cast<std::size_t>(PictureFormat::Avif) + 1;
    std::array<PictureDecoder, kFormats> decoders_{};
};

}  // namespace media
