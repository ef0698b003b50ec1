#include "PictureTesting.h"

#include <atomic>
#include <cstdio>
#include <sstream>

#include "media/PictureDecoders.h"

namespace picturetest {

bool ReadPam(const std::string& path, Picture& out) {
    const std::string pam = ReadFile(path);
    const std::size_t end = pam.find("ENDHDR\n");
    if (pam.compare(0, 3, "P7\n") != 0 || end == std::string::npos) return false;
    std::istringstream header(pam.substr(3, end - 3));
    int width = 0, height = 0, depth = 0, maxval = 0;
    for (std::string key; header >> key;) {
        if (key == "WIDTH") header >> width;
        else if (key == "HEIGHT") header >> height;
        else if (key == "DEPTH") header >> depth;
        else if (key == "MAXVAL") header >> maxval;
        else if (key == "TUPLTYPE") header >> key;
    }
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    const std::size_t sampleBytes = maxval == 65535 ? 2 : 1;
    const auto* data = reinterpret_cast<const std::uint8_t*>(pam.data() + end + 7);
    if (width <= 0 || height <= 0 || depth < 1 || depth > 4 || (maxval != 255 && maxval != 65535) ||
        pam.size() - (end + 7) < count * static_cast<std::size_t>(depth) * sampleBytes)
        return false;
    // A sample at 8 bits, 16-bit ones rounded.
    auto sample = [&](int i) {
        return sampleBytes == 1 ? unsigned{data[i]} : (((unsigned{data[2 * i]} << 8) | data[2 * i + 1]) * 255 + 32767) / 65535;
    };
    out = Picture{width, height, std::vector<std::uint32_t>(count)};
    for (std::size_t i = 0; i < count; ++i, data += depth * sampleBytes) {
        const bool grey = depth <= 2, alpha = depth == 2 || depth == 4;
        unsigned c[3] = {sample(0), sample(grey ? 0 : 1), sample(grey ? 0 : 2)};
        const unsigned a = alpha ? sample(depth - 1) : 255;
        for (unsigned& v : c) v = (v * a + 127) / 255;
        out.pixels[i] = (c[0] << 16) | (c[1] << 8) | c[2];
    }
    return true;
}

Picture Scaled(const Picture& full, int width, int height) {
    return Picture{width, height, mediatest::Scaled(full.pixels, full.width, full.height, width, height)};
}

media::Failure Decode(media::ByteSource& source, int width, int height, Picture& out, media::DecodeControl* control) {
    media::DecodeControl own;
    out = Picture{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, 0xABCDEF)};
    return media::PictureDecoders().Decode(source, media::PixelTarget{out.pixels.data(), width, height},
                                           control ? *control : own);
}

media::Failure Decode(const std::string& bytes, int width, int height, Picture& out, media::DecodeControl* control) {
    media::MemorySource source(bytes.data(), bytes.size());
    return Decode(source, width, height, out, control);
}

media::Failure DecodeCancelled(const std::string& bytes, int width, int height, media::DecodeCounters& counters) {
    const std::atomic<bool> cancel{true};
    media::DecodeControl control;
    control.cancel = &cancel;
    Picture out;
    const media::Failure failure = Decode(bytes, width, height, out, &control);
    counters = control.counters;
    return failure;
}

media::Failure ReadSize(const std::string& bytes, int& width, int& height) {
    media::MemorySource source(bytes.data(), bytes.size());
    return media::PictureDecoders().ReadSize(source, width, height);
}

::testing::AssertionResult Same(const Picture& actual, const Picture& expected, int tolerance) {
    if (actual.width != expected.width || actual.height != expected.height)
        return ::testing::AssertionFailure() << "size " << actual.width << "x" << actual.height << ", expected "
                                             << expected.width << "x" << expected.height;
    auto off = [tolerance](std::uint32_t a, std::uint32_t e) {
        if (a >> 24) return true;
        for (int shift : {0, 8, 16}) {
            const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((e >> shift) & 0xFF);
            if (d > tolerance || d < -tolerance) return true;
        }
        return false;
    };
    int wrong = 0, firstX = 0, firstY = 0;
    for (int y = 0; y < actual.height; ++y)
        for (int x = 0; x < actual.width; ++x)
            if (off(actual.At(x, y), expected.At(x, y)) && wrong++ == 0) firstX = x, firstY = y;
    if (wrong == 0) return ::testing::AssertionSuccess();
    char text[128];
    std::snprintf(text, sizeof text, "%d pixels differ, the first at (%d, %d): %06X, expected %06X", wrong, firstX,
                  firstY, actual.At(firstX, firstY), expected.At(firstX, firstY));
    return ::testing::AssertionFailure() << text;
}

}  // namespace picturetest
