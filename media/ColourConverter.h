// The colour management of the show: a decoded picture's pixels converted, through
// lcms2, from the colours its profile says it has to the display's (its ICC profile, or
// sRGB where it has none). A picture that says nothing of its colours is left as it is,
// and so is one whose profile cannot be used (the outcome says why). One converter
// serves one thread: it keeps the transforms it made last.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "media/Picture.h"

namespace media {

class ColourConverter final : public ColourManagement {
public:
    // display: the display's ICC profile; empty for sRGB.
    explicit ColourConverter(const std::vector<std::uint8_t>& display = {});
    ~ColourConverter() override;
    ColourConverter(const ColourConverter&) = delete;
    ColourConverter& operator=(const ColourConverter&) = delete;

    // The display's profile from now on (empty for sRGB). A profile that cannot be used
    // for a display (damaged, not RGB, no way to it from colours) stands for sRGB: false
    // then.
    bool SetDisplay(const std::vector<std::uint8_t>& display) override;

    // Converts the target's pixels from colours to the display's: pixels whose colours
    // are the display's own (sRGB on an sRGB display) are left exactly as they are.
    Failure Manage(const PictureColours& colours, const PixelTarget& target, DecodeControl& control) override;

    // Transforms made so far, for the tests: one is made once for a run of pictures
    // with the same colours.
    int TransformsMade() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace media
