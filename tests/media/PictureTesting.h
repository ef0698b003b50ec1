// What the decoders' native tests share: pictures as 0x00RRGGBB pixels, the reference
// decodes the build writes (PAM files), the box scaler's reduction of a reference, decodes
// through the programs' dispatch and pixel comparisons; files and failing reads are
// MediaTesting.h's.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "media/ByteSource.h"
#include "media/Picture.h"
#include "MediaTesting.h"

namespace picturetest {

// 0x00RRGGBB, top-down.
struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

using mediatest::ReadFile;

// A PAM file of 1 to 4 channels (grey, grey and alpha, RGB, RGBA) of 8 or 16 bits, at 8
// bits (16-bit samples rounded) and put over black: each channel times alpha / 255,
// rounded. False when it cannot be read.
bool ReadPam(const std::string& path, Picture& out);

// The box scaler's reduction of a picture, as a decode to that size must give it.
Picture Scaled(const Picture& full, int width, int height);

// Decodes through the programs' decoders to width x height (the target filled with
// 0xABCDEF first, so that a pixel left unwritten shows).
media::Failure Decode(media::ByteSource& source, int width, int height, Picture& out,
                      media::DecodeControl* control = nullptr);
media::Failure Decode(const std::string& bytes, int width, int height, Picture& out,
                      media::DecodeControl* control = nullptr);
// The same with the cancel flag set before the decode starts; counters has what it did.
media::Failure DecodeCancelled(const std::string& bytes, int width, int height, media::DecodeCounters& counters);
// The size the programs' header reading gives, or its failure.
media::Failure ReadSize(const std::string& bytes, int& width, int& height);

// The same size and every channel within tolerance; names the first pixel that is not
// and how many are not.
::testing::AssertionResult Same(const Picture& actual, const Picture& expected, int tolerance = 0);

using mediatest::FailingSource;

}  // namespace picturetest
