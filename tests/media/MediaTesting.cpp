/*
 * Loads reference pictures, runs the media decoders on bytes, files or instrumented sources, and
 * compares the pixels that come out. ReadPam turns a reference into packed 0x00RRGGBB pixels, and
 * Scaled shrinks one through media::BoxScaler so that it can match a decode target's size. The
 * Decode helpers pre-mark their output so that Same, and Near through it, can tell untouched
 * pixels from decoded ones. The remaining helpers provoke read failures, cancellation and damaged
 * input, and record how much was read.
 */
#include "MediaTesting.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include "media/BoxScaler.h"
#include "media/PictureDecoders.h"

namespace mediatest {

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/lumora-media-XXXXXX";
    // mkdtemp replaces the X characters inside pattern itself, so pattern holds the real name only
    // on success. After a failure path_ stays empty, which the destructor and Write both check.
    if (mkdtemp(pattern.data())) path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code error;
    // The error_code overload reports failure without throwing a filesystem_error out of the
    // destructor.
    if (!path_.empty()) std::filesystem::remove_all(path_, error);
}

std::string TempDir::Write(const std::string& name, const std::string& bytes) const {
    const std::string path = File(name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing before the test flushes buffered bytes, so a late write error also yields the empty
    // string.
    out.close();
    return !path_.empty() && out ? path : std::string();
}

// A file that can't be opened gives an empty string, which ReadPam then rejects for lacking its
// "P7" line.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string SongPath(const std::string& name) { return std::string(LUMORA_MEDIA_FIXTURES) + "/" + name; }

// Accepts 1 to 4 channels with a maxval of 255 or 65535. out is assigned only after the header and
// data length pass, so a false return leaves it unchanged.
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
    // The 7 skips "ENDHDR\n"; samples start right after it.
    const auto* data = reinterpret_cast<const std::uint8_t*>(pam.data() + end + 7);
    if (width <= 0 || height <= 0 || depth < 1 || depth > 4 || (maxval != 255 && maxval != 65535) ||
        pam.size() - (end + 7) < count * static_cast<std::size_t>(depth) * sampleBytes)
        return false;
    // A sample at 8 bits, 16-bit ones rounded.
    auto sample = [&](int i) {
        // 16-bit samples are stored high byte first. Bytes 80 80 make 32896, and (32896 * 255 +
        // 32767) / 65535 gives 128.
        return sampleBytes == 1 ? unsigned{data[i]} : (((unsigned{data[2 * i]} << 8) | data[2 * i + 1]) * 255 + 32767) / 65535;
    };
    out = Picture{width, height, std::vector<std::uint32_t>(count)};
    // sample captures data by reference, so advancing the pointer here moves it to the next pixel.
    for (std::size_t i = 0; i < count; ++i, data += depth * sampleBytes) {
        const bool grey = depth <= 2, alpha = depth == 2 || depth == 4;
        unsigned c[3] = {sample(0), sample(grey ? 0 : 1), sample(grey ? 0 : 2)};
        const unsigned a = alpha ? sample(depth - 1) : 255;
        // Multiplies colour by alpha, which amounts to blending over black: 200 at alpha 128
        // becomes (25600 + 127) / 255 = 100. With alpha 255 the value is unchanged.
        for (unsigned& v : c) v = (v * a + 127) / 255;
        out.pixels[i] = (c[0] << 16) | (c[1] << 8) | c[2];
    }
    return true;
}

Picture Scaled(const Picture& full, int width, int height) {
    Picture out{width, height, {}};
    media::BoxScaler scaler(full.width, full.height, width, height, out.pixels);
    for (int y = 0; y < full.height; ++y)
        scaler.PushRow(reinterpret_cast<const std::uint8_t*>(full.pixels.data() + static_cast<std::size_t>(y) * full.width));
    return out;
}

Decoded Decode(media::ByteSource& source, int width, int height, const std::atomic<bool>* cancel) {
    static const media::PictureDecoders decoders;
    Decoded d;
    d.width = width;
    d.height = height;
    // The top byte of FF marks a pixel as not yet written. Same rejects any pixel whose top byte
    // isn't zero, so gaps left by a decoder show up even where white is expected.
    d.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0xFFFFFFFFu);
    media::DecodeControl control;
    control.cancel = cancel;
    d.failure = decoders.Decode(source, media::PixelTarget{d.pixels.data(), width, height}, control);
    d.counters = control.counters;
    return d;
}

Decoded DecodeBytes(const std::string& bytes, int width, int height, const std::atomic<bool>* cancel) {
    media::MemorySource source(bytes.data(), bytes.size());
    return Decode(source, width, height, cancel);
}

// If the file can't be opened, the result carries CannotRead and no pixel buffer is allocated.
Decoded DecodeFile(const std::string& path, int width, int height, const std::atomic<bool>* cancel) {
    const std::unique_ptr<media::FileSource> source = media::FileSource::Open(path);
    if (!source) {
        Decoded d;
        d.failure = media::Failure::CannotRead;
        return d;
    }
    return Decode(*source, width, height, cancel);
}

media::Failure ReadSize(const std::string& bytes, int& width, int& height) {
    media::MemorySource source(bytes.data(), bytes.size());
    return media::PictureDecoders().ReadSize(source, width, height);
}

::testing::AssertionResult Same(const Picture& actual, const Picture& expected, int tolerance) {
    if (actual.width != expected.width || actual.height != expected.height ||
        actual.pixels.size() != expected.pixels.size())
        return ::testing::AssertionFailure() << "size " << actual.width << "x" << actual.height << ", expected "
                                             << expected.width << "x" << expected.height;
    // Tolerance applies to each colour channel separately: with 2, 0x80 against 0x7D differs. A
    // nonzero top byte in the actual pixel fails whatever the tolerance.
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
    std::snprintf(text, sizeof text, "%d pixels differ, the first at (%d, %d): %08X, expected %06X", wrong, firstX,
                  firstY, actual.At(firstX, firstY), expected.At(firstX, firstY));
    return ::testing::AssertionFailure() << text;
}

::testing::AssertionResult Near(std::uint32_t actual, std::uint32_t expected, int tolerance) {
    // Only expected is masked; a nonzero top byte in actual must still fail.
    return Same(Picture{1, 1, {actual}}, Picture{1, 1, {expected & 0xFFFFFFu}}, tolerance);
}

// Reading at or past the end succeeds with done at 0. A read that would cross failFrom_ fails
// whole, with no partial data: with 100 bytes and failFrom_ at 50, ten bytes from 40 succeed but
// ten from 45 fail and are counted.
bool FailingSource::ReadAt(std::uint64_t offset, void* buffer, std::size_t size, std::size_t& done) {
    done = 0;
    if (offset >= bytes_.size() || size == 0) return true;
    const std::uint64_t end = std::min<std::uint64_t>(offset + size, bytes_.size());
    if (end > failFrom_) {
        ++failures_;
        return false;
    }
    done = static_cast<std::size_t>(end - offset);
    std::copy(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), bytes_.begin() + static_cast<std::ptrdiff_t>(end),
              static_cast<char*>(buffer));
    return true;
}

// A size of 0 means the length of head. The cancel flag is set before either step starts, and each
// step gets its own source so that its byte count excludes the other's reads.
Walked HeaderAndDecode(const std::string& head, const std::string& pattern, std::uint64_t size, bool cancelled) {
    if (size == 0) size = head.size();
    const std::atomic<bool> cancel{cancelled};
    media::DecodeControl control;
    control.cancel = &cancel;
    Walked walked;
    RepeatingSource header(head, pattern, size);
    int width = 0, height = 0;
    walked.header = media::PictureDecoders().ReadSize(header, width, height, &control);
    walked.headerBytes = header.BytesGiven();
    RepeatingSource source(head, pattern, size);
    walked.decode = Decode(source, 16, 16, &cancel).failure;
    walked.decodeBytes = source.BytesGiven();
    return walked;
}

// Overwrites everything after the first keep bytes without changing the length: ten bytes with
// keep 4 lose bytes 4 to 9. A keep at or beyond the end changes nothing.
std::string Spoilt(std::string bytes, std::size_t keep) {
    if (keep < bytes.size()) std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(keep), bytes.end(), '\xA5');
    return bytes;
}

}  // namespace mediatest
