// What a picture says of its colours, as its decoder finds it: an ICC profile it carries
// (JPEG's APP2 markers, PNG's iCCP, WebP's ICCP, HEIF's colr), or the few numbers that
// stand for one (PNG's sRGB, gAMA and cHRM; HEIF's coded primaries and transfer). What is
// done with them once the picture is decoded and scaled is a ColourManagement's matter
// (ColourConverter: to the display's colours).
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace media {

// The most bytes of an ICC profile that are kept of a picture: 4 MB. A photo's profile
// takes a few hundred bytes to a few KB; a profile of large tables, a few hundred KB to
// 2 MB. A larger one is not read (the picture is drawn with its colours as stored).
constexpr std::size_t kMaxProfileBytes = 4u << 20;

struct PictureColours {
    enum class Kind {
        None,            // nothing said: the colours are drawn as decoded
        Icc,             // the ICC profile in icc
        Srgb,            // sRGB (PNG's sRGB chunk; gAMA and cHRM that describe sRGB)
        Chromaticities,  // PNG's gAMA and cHRM: gamma, and the primaries' and white's x, y
        Coded,           // H.273 colour primaries and transfer characteristics (HEIF's nclx)
        Unusable,        // a profile that cannot be used, for the reason in unusable
    };
    Kind kind = Kind::None;
    // The picture's samples are grey (a grey profile fits it; a colour picture needs RGB).
    bool grey = false;
    std::vector<std::uint8_t> icc;
    // Chromaticities: the exponent linear light was encoded with (PNG's gAMA, 1/2.2 =
    // 0.45455), and x, y of the white point and the red, green and blue primaries.
    double gamma = 0;
    double white[2] = {}, red[2] = {}, green[2] = {}, blue[2] = {};
    // Coded: H.273's colour_primaries and transfer_characteristics.
    int primaries = 0, transfer = 0;
    // Unusable: a few words for the log ("damaged colour profile").
    const char* unusable = nullptr;

    void SetIcc(std::vector<std::uint8_t> bytes) {
        kind = Kind::Icc;
        icc = std::move(bytes);
    }
    void SetUnusable(const char* why) {
        kind = Kind::Unusable;
        icc.clear();
        unusable = why;
    }
};

// Why a profile cannot be used, in the log's words.
namespace unusable {
inline constexpr const char* Damaged = "damaged colour profile";
inline constexpr const char* TooLarge = "colour profile too large";
inline constexpr const char* NotRgb = "colour profile not for RGB";
inline constexpr const char* GreyForColour = "grey colour profile on a colour picture";
inline constexpr const char* NoTransform = "colour profile cannot be converted";
inline constexpr const char* UnknownCoding = "unknown colour coding";
inline constexpr const char* HighDynamicRange = "high dynamic range colours";
}  // namespace unusable

// The parts of an ICC profile a JPEG carries in its APP2 markers, each "ICC_PROFILE\0",
// its number (from 1), the count of parts, then its bytes: put back together in the
// order of their numbers, whatever the order of the markers.
class IccParts {
public:
    // Room for the bytes of part `number` of `count`, size bytes long, to be filled in by
    // the caller; null when the part is refused: a number of 0 or past the count, a count
    // other than earlier parts gave, a number that came before, or the parts together
    // passing kMaxProfileBytes. After one refusal every part is refused.
    std::uint8_t* Part(int number, int count, std::size_t size);
    // The profile: Icc, or Unusable when a part was refused or some are missing; nothing
    // when no part came.
    void Assemble(PictureColours& colours);

private:
    void Refuse(const char* why);

    std::vector<std::pair<int, std::vector<std::uint8_t>>> parts_;  // number, bytes
    int count_ = 0;
    std::size_t bytes_ = 0;
    const char* failure_ = nullptr;
};

// How a picture drawn by its colours turned out, for the log.
struct ColourOutcome {
    enum class Kind { Unmanaged, Converted, Unconverted };
    Kind kind = Kind::Unmanaged;  // no profile, or nothing to convert
    const char* reason = nullptr;  // Unconverted: why
};

}  // namespace media
