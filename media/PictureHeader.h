// What a picture file is, told from its content rather than its name, and the size its
// header gives (PNG, GIF and BMP read here directly; JPEG, WebP, HEIC and AVIF sizes come
// from their libraries).
#pragma once

#include <cstddef>
#include <cstdint>

#include "media/ByteSource.h"
#include "media/Picture.h"

namespace media {

// Heif: an HEIF file whose brands name HEVC (or no codec); Avif: one whose brands name AV1.
enum class PictureFormat { Unknown, Jpeg, Png, Gif, Bmp, WebP, Heif, Avif };

struct PictureHeader {
    PictureFormat format = PictureFormat::Unknown;
    // The picture's size; for JPEG, WebP, HEIC and AVIF left 0 (their libraries read it).
    int width = 0, height = 0;
    // Where the first frame lies on the picture (a GIF's first image may be smaller
    // than its logical screen); the whole picture for the other types.
    int frameLeft = 0, frameTop = 0, frameWidth = 0, frameHeight = 0;
};

// The format the first bytes of a file announce; Unknown when none.
PictureFormat SniffFormat(const std::uint8_t* bytes, std::size_t count);

// What a header read may walk before the picture itself, so that no file holds it for
// long: a GIF's extensions before its first image, at most kGifMaxHeaderBlocks of them
// and their data sub-blocks (so at most 16 MB); a JPEG's markers up to its first scan
// (which libjpeg reads the header up to), at most kJpegMaxHeaderMarkers, all within the
// first kJpegMaxHeaderBytes of the file (EXIF, colour profiles and XMP data take a few
// markers and a few MB at most).
constexpr int kGifMaxHeaderBlocks = 65536;
constexpr int kJpegMaxHeaderMarkers = 4096;
constexpr std::uint64_t kJpegMaxHeaderBytes = 32ull << 20;

// Reads from the start of source: NotAPicture when the content is no known picture
// type, Damaged when its header is broken, TooMuchWork past the limits above, CannotRead
// on a read error, Cancelled on a cancel that control's flag gives while it walks. A
// JPEG's markers are only walked here, their contents left to libjpeg; a BMP's headers
// are checked whole, against the BMP reader's limits too (TooLarge, and NotAPicture for
// kinds it does not read).
Failure ReadPictureHeader(ByteSource& source, PictureHeader& header, const DecodeControl* control = nullptr);

}  // namespace media
