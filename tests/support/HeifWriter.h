// HEIF files the tests put together from coded pictures that Debian's encoders wrote
// (heif-enc, avifenc): a grid of them, with a rotation, a mirror, a clean aperture or an
// EXIF block the encoders cannot write as wanted, and their alpha pictures as an alpha grid
// (or one alpha picture for a whole grid).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// One coded picture taken out of a file: its item type ("hvc1", "av01") and properties
// other than its size (the codec configuration, colour, pixel depths), whole boxes each.
struct CodedPicture {
    std::string type;
    int width = 0, height = 0;
    std::vector<std::string> properties;
    std::string data;
};

// The primary picture of a file that holds one (or a grid of one tile, as heif-enc writes
// an odd size), and its alpha picture when it has one. False when the file is not one of
// those.
bool ReadCodedPicture(const std::string& file, CodedPicture& picture, std::optional<CodedPicture>& alpha);

// A transformation of the primary picture, in the order given.
struct Transformation {
    enum Kind { Rotate, Mirror, Crop } kind = Rotate;
    int value = 0;                              // Rotate: quarter turns anticlockwise; Mirror: 0 top to bottom, 1 left to right
    int width = 0, height = 0, left = 0, top = 0;  // Crop: the rectangle kept, in the picture as it stands
};

struct HeifPicture {
    std::string brand = "heic";  // "heic" or "avif"
    // Tiles row by row, columns of them; one tile and no grid size: the picture itself.
    std::vector<CodedPicture> tiles;
    int columns = 1;
    int gridWidth = 0, gridHeight = 0;  // a grid's picture size (0: no grid)
    std::vector<CodedPicture> alphaTiles;  // the same layout, one picture of a grid's whole size, or none
    std::vector<Transformation> transformations;
    std::string exif;  // a TIFF block (header and directories), or none
};

std::string WriteHeif(const HeifPicture& picture);

// A TIFF block of one directory with the orientation tag, in little-endian order.
std::string ExifWithOrientation(int orientation);

}  // namespace testsupport
