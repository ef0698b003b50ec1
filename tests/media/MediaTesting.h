// What the native tests of media/ share: files in a temporary directory and the songs the
// build encodes, pictures as 0x00RRGGBB pixels and the reference decodes the build writes
// (PAM files), decodes through the programs' dispatch, pixel comparisons, and byte sources
// whose reads fail from a given offset on.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "media/ByteSource.h"
#include "media/Picture.h"
#include "tests/support/RepeatingSource.h"

namespace mediatest {

// A fresh directory under $TMPDIR (or /tmp), removed with everything in it at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    // Writes bytes to the file name; its path, empty when it could not be written.
    std::string Write(const std::string& name, const std::string& bytes) const;

private:
    std::string path_;
};

std::string ReadFile(const std::string& path);

// A song the build encoded for these tests (tests/media/CMakeLists.txt).
std::string SongPath(const std::string& name);

// 0x00RRGGBB, top-down.
struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// A PAM file of 1 to 4 channels (grey, grey and alpha, RGB, RGBA) of 8 or 16 bits, at 8
// bits (16-bit samples rounded) and put over black: each channel times alpha / 255,
// rounded. False when it cannot be read.
bool ReadPam(const std::string& path, Picture& out);

// The box scaler's reduction of a picture, as a decode to that size must give it.
Picture Scaled(const Picture& full, int width, int height);

// A decode's outcome: why it failed (None when it did not), the target's pixels and the
// counters.
struct Decoded : Picture {
    media::Failure failure = media::Failure::None;
    media::DecodeCounters counters;
};

// Decodes through the programs' decoders to width x height, the target filled with
// 0xFFFFFFFF first (so that a pixel left unwritten shows). A file that cannot be opened
// gives CannotRead.
Decoded Decode(media::ByteSource& source, int width, int height, const std::atomic<bool>* cancel = nullptr);
Decoded DecodeBytes(const std::string& bytes, int width, int height, const std::atomic<bool>* cancel = nullptr);
Decoded DecodeFile(const std::string& path, int width, int height, const std::atomic<bool>* cancel = nullptr);
// The size the programs' header reading gives, or its failure.
media::Failure ReadSize(const std::string& bytes, int& width, int& height);

// The same size and every channel within tolerance, the top byte clear; names the first
// pixel that is not and how many are not.
::testing::AssertionResult Same(const Picture& actual, const Picture& expected, int tolerance = 0);
// One pixel: its channels within tolerance of 0xRRGGBB, its top byte clear.
::testing::AssertionResult Near(std::uint32_t actual, std::uint32_t expected, int tolerance);

// The bytes before failFrom read as from memory; every read that reaches failFrom fails,
// as a read over a bad sector, or of a share that went away midway, would.
class FailingSource final : public media::ByteSource {
public:
    FailingSource(std::string bytes, std::uint64_t failFrom) : bytes_(std::move(bytes)), failFrom_(failFrom) {}
    std::uint64_t Size() const override { return bytes_.size(); }
    bool ReadAt(std::uint64_t offset, void* buffer, std::size_t size, std::size_t& done) override;
    // Reads from offset on fail from now on.
    void FailFrom(std::uint64_t offset) { failFrom_ = offset; }
    // The reads that failed so far.
    int Failures() const { return failures_; }

private:
    std::string bytes_;
    std::uint64_t failFrom_;
    int failures_ = 0;
};

using testsupport::RepeatingSource;

// Sets the cancel flag once a read reaches from: a cancel that comes while a decode runs.
class CancellingSource final : public media::ByteSource {
public:
    CancellingSource(media::ByteSource& source, std::uint64_t from, std::atomic<bool>& cancel)
        : source_(source), from_(from), cancel_(cancel) {}
    std::uint64_t Size() const override { return source_.Size(); }
    bool ReadAt(std::uint64_t offset, void* buffer, std::size_t size, std::size_t& done) override {
        if (offset + size > from_) cancel_ = true;
        return source_.ReadAt(offset, buffer, size, done);
    }

private:
    media::ByteSource& source_;
    std::uint64_t from_;
    std::atomic<bool>& cancel_;
};

// What the header read and the decode (to 16 x 16) each make of a file of head, then
// pattern over and over up to size bytes (head alone when size is 0), each read from a
// source of its own, and the bytes each fetched; with cancelled, both are cancelled from
// the start.
struct Walked {
    media::Failure header = media::Failure::None, decode = media::Failure::None;
    std::uint64_t headerBytes = 0, decodeBytes = 0;
};
Walked HeaderAndDecode(const std::string& head, const std::string& pattern = "", std::uint64_t size = 0,
                       bool cancelled = false);

// The bytes of a picture whose content after its first keep bytes is a run of 0xA5.
std::string Spoilt(std::string bytes, std::size_t keep);

}  // namespace mediatest
