// What a picture file is, told from its content rather than its name, and the size its
// header gives (PNG, GIF and BMP read here directly; JPEG sizes come from libjpeg).
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace win32 {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Opens a file for reading by its UTF-8 path (any name works); null when it cannot.
FilePtr OpenForReading(const std::string& path);

enum class PictureFormat { Unknown, Jpeg, Png, Gif, Bmp };

struct PictureHeader {
    PictureFormat format = PictureFormat::Unknown;
    // The picture's size; for JPEG left 0 (libjpeg reads it).
    int width = 0, height = 0;
    // Where the first frame lies on the picture (a GIF's first image may be smaller
    // than its logical screen); the whole picture for the other types.
    int frameLeft = 0, frameTop = 0, frameWidth = 0, frameHeight = 0;
};

// Reads from the start of f. False when the content is no known picture type or its
// header is broken; a JPEG only needs its signature here.
bool ReadPictureHeader(std::FILE* f, PictureHeader& header);

}  // namespace win32
