/*
 * Runs pictures through the media decoders and hands back failure, pixels and counters together,
 * so that a test can judge all three. Files and byte strings are both wrapped in a byte source and
 * meet in Decode, which owns the target buffer. SamePixels does the pixel comparing, and Near is
 * the same check on a single pixel. The rest makes input: scratch files, a source that fails
 * midway, spoilt bytes, and box-scaled pictures to compare with.
 */
#include "MediaTesting.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "media/BoxScaler.h"
#include "media/PictureDecoders.h"

namespace mediatest {

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/lumora-media-XXXXXX";
    // mkdtemp replaces the X's in place, so pattern holds the real name afterwards. On failure
    // path_ stays empty, which Write and the destructor test for.
    if (mkdtemp(pattern.data())) path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code error;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    if (!path_.empty()) std::filesystem::remove_all(path_, error);
}

std::string TempDir::Write(const std::string& name, const std::string& bytes) const {
    const std::string path = File(name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a full disk shows in the stream state tested next.
    out.close();
    return !path_.empty() && out ? path : std::string();
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string SongPath(const std::string& name) { return std::string(LUMORA_MEDIA_FIXTURES) + "/" + name; }

Decoded Decode(media::ByteSource& source, int width, int height, const std::atomic<bool>* cancel) {
    static const media::PictureDecoders decoders;
    Decoded d;
    // The fill has its top byte set, so a pixel left unwritten fails SamePixels whatever the
    // tolerance.
    d.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0xFFFFFFFFu);
    media::DecodeControl control;
    control.cancel = cancel;
    d.failure = decoders.Decode(source, media::PixelTarget{d.pixels.data(), width, height}, control);
    // Copied on failure too: tests check how much work a refused decode did.
    d.counters = control.counters;
    return d;
}

Decoded DecodeFile(const std::string& path, int width, int height, const std::atomic<bool>* cancel) {
    const std::unique_ptr<media::FileSource> source = media::FileSource::Open(path);
    if (!source) {
        Decoded d;
        d.failure = media::Failure::CannotRead;
        // pixels is still empty here, so callers must check failure before indexing.
        return d;
    }
    return Decode(*source, width, height, cancel);
}

Decoded DecodeBytes(const std::string& bytes, int width, int height, const std::atomic<bool>* cancel) {
    media::MemorySource source(bytes.data(), bytes.size());
    return Decode(source, width, height, cancel);
}

::testing::AssertionResult SamePixels(const std::vector<std::uint32_t>& actual,
                                      const std::vector<std::uint32_t>& expected, int width, int tolerance) {
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure() << actual.size() << " pixels, expected " << expected.size();
    for (std::size_t i = 0; i < actual.size(); ++i)
        for (int shift : {0, 8, 16, 24}) {
            const int a = static_cast<int>((actual[i] >> shift) & 0xFF), e = static_cast<int>((expected[i] >> shift) & 0xFF);
            // Colour channels may differ by tolerance, the top byte not at all: with 6, 0x30
            // against 0x36 passes and 0x37 fails.
            if (std::abs(a - e) > (shift == 24 ? 0 : tolerance)) {
                char text[96];
                std::snprintf(text, sizeof text, "pixel (%d,%d) is %08X, expected %08X", static_cast<int>(i % width),
                              static_cast<int>(i / width), actual[i], expected[i]);
                return ::testing::AssertionFailure() << text;
            }
        }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult Near(std::uint32_t actual, std::uint32_t expected, int tolerance) {
    return SamePixels({actual}, {expected & 0xFFFFFFu}, 1, tolerance);
}

std::vector<std::uint32_t> Scaled(const std::vector<std::uint32_t>& picture, int width, int height, int toWidth,
                                  int toHeight) {
    std::vector<std::uint32_t> out;
    media::BoxScaler scaler(width, height, toWidth, toHeight, out);
    for (int y = 0; y < height; ++y)
        scaler.PushRow(reinterpret_cast<const std::uint8_t*>(picture.data() + static_cast<std::size_t>(y) * width));
    return out;
}

bool FailingSource::ReadAt(std::uint64_t offset, void* buffer, std::size_t size, std::size_t& done) {
    done = 0;
    // A read at or past the end succeeds with done 0, even when failFrom_ lies before it.
    if (offset >= failFrom_ && offset < bytes_.size()) {
        ++failures_;
        return false;
    }
    if (offset >= bytes_.size()) return true;
    // A read that crosses failFrom_ comes back short instead of failing: with 100 bytes and
    // failFrom_ 60, 50 bytes asked at 40 give 20, and the next read, at 60, fails.
    const std::uint64_t end = std::min<std::uint64_t>({offset + size, bytes_.size(), failFrom_});
    done = static_cast<std::size_t>(end - offset);
    std::copy(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), bytes_.begin() + static_cast<std::ptrdiff_t>(end),
              static_cast<char*>(buffer));
    return true;
}

std::string Spoilt(std::string bytes, std::size_t keep) {
    // The length stays the same, and a keep at or past the end changes nothing.
    if (keep < bytes.size()) std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(keep), bytes.end(), '\xA5');
    return bytes;
}

}  // namespace mediatest
