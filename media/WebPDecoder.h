// WebP through libwebp: decoded straight into the target at the fitted size by libwebp's
// own scaler, fed 1 MB at a time so that a cancel is seen between them. An
// animated WebP shows its first frame on its canvas; transparency is shown over black.
#pragma once

#include "media/ByteSource.h"
#include "media/Picture.h"
#include "media/PictureHeader.h"

namespace media {

// Limits of a WebP decode: a lossy picture without transparency is decoded a few rows at
// a time and may have 64M pixels; a lossless one, or one with transparency or frames,
// is decoded whole at its own size (4 bytes a pixel) and may have 32M pixels (128 MB).
// libwebp keeps every byte of the file until the picture is done: the file, as far as its
// container says it reaches, may have 128 MB (a lossy picture of 64M pixels at the highest
// quality takes about as much).
constexpr std::uint64_t kWebPMaxLossyPixels = 64ull << 20;
constexpr std::uint64_t kWebPMaxWholePixels = 32ull << 20;
constexpr std::uint64_t kWebPMaxFileBytes = 128ull << 20;

// The canvas size from the file's first chunks, checked against the limits (the file's
// size too: TooLarge).
Failure ReadWebPSize(ByteSource& source, PictureHeader& header);

// Decodes to exactly the target's size. A file cut short shows the rows it holds, the
// rest black; Damaged when no row decodes at all.
Failure DecodeWebP(ByteSource& source, const PictureHeader& header, const PixelTarget& target, DecodeControl& control);

}  // namespace media
