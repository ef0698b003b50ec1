// What every picture decoder shares: where it writes, what it counts, how it is stopped,
// the limits it keeps and why it fails.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "media/PictureColours.h"

namespace media {

// Where a decode writes: width x height pixels, 0x00RRGGBB, top-down, rows packed.
struct PixelTarget {
    std::uint32_t* pixels = nullptr;
    int width = 0, height = 0;
};

// What a decode counts while it runs, for the tests and the benchmark.
struct DecodeCounters {
    std::uint64_t bytesRead = 0;        // from the source (GIF, BMP, PNG, WebP; HEIF: as far as it read)
    int imagesRead = 0;                 // image records decoded (GIF)
    int rowsDecoded = 0;                // source rows handed to the scaler
    int rowsDecodedAgain = 0;           // rows of a cut-short interlaced PNG decoded once more to fill it
    std::size_t workingBytes = 0;       // the most the decoder held besides the target
    int scansRead = 0;                  // JPEG scans
    std::uint64_t blocksVisited = 0;    // JPEG coefficient blocks decoded, over all scans
    std::uint64_t coefficientsVisited = 0;  // JPEG coefficients those scans visit, weighed
    std::uint64_t codesRead = 0;        // BMP run-length codes, over both passes
    int chunksPassedOver = 0;           // PNG chunks not read: text, profiles, others' data
};

class ColourManagement;

// Handed to a decode: a flag another thread may set to make it stop at its next row or
// scan (it then fails as cancelled), and the counters it fills. The decoder says what the
// picture says of its colours; with a colour management, the dispatch has it convert the
// decoded pixels, and says how that went.
struct DecodeControl {
    const std::atomic<bool>* cancel = nullptr;
    DecodeCounters counters;
    PictureColours colours;
    ColourManagement* colourManagement = nullptr;
    ColourOutcome colourOutcome;
    bool Cancelled() const { return cancel && cancel->load(std::memory_order_relaxed); }
};

// Why a picture could not be read or decoded; None when it was.
enum class Failure {
    None,
    NotAPicture,  // no picture format this program reads
    Damaged,      // broken where it matters: no pixel could be made of it
    TooLarge,     // its decode would need more memory than MaxPictureBytes
    TooMuchWork,  // it would keep the decoder busy far longer than a picture of its size
    Cancelled,    // stopped from outside while it ran
    CannotRead,   // the file could not be opened or read
    Unsupported,  // a kind of its format this build does not decode (a 12-bit JPEG)
};

// A few words for the timing log: "not a picture", "damaged", "too large", ...
const char* FailureText(Failure failure);

// What is done with a decoded picture's colours: converted from what the picture says
// of them (ColourConverter, to a display's). Runs on the decode's thread, after the
// picture is decoded and scaled, on the target's pixels alone.
class ColourManagement {
public:
    virtual ~ColourManagement() = default;
    // The display's ICC profile from now on; empty for sRGB. False when it cannot be
    // used (it then stands for sRGB).
    virtual bool SetDisplay(const std::vector<std::uint8_t>& profile) = 0;
    // Converts the target's pixels in place, or leaves them as they are and says why in
    // the outcome. Cancelled when the control is cancelled meanwhile; None otherwise.
    virtual Failure Manage(const PictureColours& colours, const PixelTarget& target, DecodeControl& control) = 0;
};

// The timing log's words on how a picture's colours were drawn: empty when it had no
// profile (or its profile changed nothing), "colours converted", or "colours as stored
// (damaged colour profile)".
std::string ColourOutcomeText(const ColourOutcome& outcome);

// The most memory one decoded picture may take: width * height * 4 bytes.
constexpr std::uint64_t MaxPictureBytes = 256ull * 1024 * 1024;

// True when width x height pixels are positive and within MaxPictureBytes.
inline bool DecodeSizeAllowed(int width, int height) {
    return width > 0 && height > 0 &&
           static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * 4 <= MaxPictureBytes;
}

}  // namespace media
