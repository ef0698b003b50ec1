// The fit and centre rules in single precision, over the box sizes of the show.
#include <gtest/gtest.h>

#include <utility>

#include "FakePictures.h"
#include "toolkit/Fitting.h"
#include "toolkit/Form.h"

namespace {

// Records each size the widget passes through, to see which side is set first.
struct SizePeer : toolkit::ControlPeer {
    std::vector<std::pair<float, float>> sizes;
    void StateChanged(toolkit::Control& c, const toolkit::ChangeNotice&) override {
        if (sizes.empty() || sizes.back() != std::pair{c.Width(), c.Height()}) sizes.push_back({c.Width(), c.Height()});
    }
};

struct FitCase {
    float boxWidth, boxHeight, width, height;
    bool stretched;
    float fittedWidth, fittedHeight, left, top;
    float firstWidth, firstHeight;  // the size after the first side is set (when stretched)
};

TEST(ToolkitFitting, FitAndCentre) {
    const FitCase cases[] = {
        {800, 600, 400, 300, false, 400, 300, 200, 150, 0, 0},
        {800, 600, 800, 500, false, 800, 500, 0, 50, 0, 0},        // exactly as wide as the box
        {800, 600, 1000, 900, true, 800, 720, 0, -60, 800, 900},   // overhangs top and bottom
        {800, 600, 1000, 1000, true, 800, 800, 0, -100, 800, 1000},  // squares go the width way
        {800, 600, 600, 900, true, 400, 600, 200, 0, 600, 600},    // portrait: height first
        {600, 800, 700, 750, false, 700, 750, -50, 25, 0, 0},      // only the longer side counts
        // 800/801 as a single, then each product rounded to single (double arithmetic
        // would give a height of 599.25091552734375)
        {800, 600, 801, 600, true, 800, 599.2509765625f, 0, 0.37451171875f, 800, 600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " in " << c.boxWidth << "x" << c.boxHeight);
        toolkit::Form form;
        FakePictures pictures;
        toolkit::Image image(form, "Image1", pictures);
        image.SetBounds(0, 0, c.width, c.height);
        SizePeer peer;
        image.AttachPeer(&peer);

        toolkit::FitPicture(c.boxWidth, c.boxHeight, image);
        toolkit::CenterPicture(c.boxWidth, c.boxHeight, image);

        EXPECT_EQ(image.Stretch(), c.stretched);
        EXPECT_EQ(image.Width(), c.fittedWidth);
        EXPECT_EQ(image.Height(), c.fittedHeight);
        EXPECT_EQ(image.Left(), c.left);
        EXPECT_EQ(image.Top(), c.top);
        if (c.stretched) {
            ASSERT_GE(peer.sizes.size(), 2u);
            EXPECT_EQ(peer.sizes[1], (std::pair{c.firstWidth, c.firstHeight}));
        }
    }
}

// The whole-picture rule: a picture wider or taller than the box, or both, is scaled down
// by the smaller factor so that all of it lies in the box, and centred; one that fits
// stays as it is, never enlarged.
TEST(ToolkitFitting, TheWholePictureRuleKeepsEveryEdgeInTheBox) {
    const struct {
        const char* what;
        float boxWidth, boxHeight, width, height;
        bool stretched;
        float fittedWidth, fittedHeight, left, top;
    } cases[] = {
        {"smaller", 800, 600, 400, 300, false, 400, 300, 200, 150},
        {"the box's own size", 800, 600, 800, 600, false, 800, 600, 0, 0},
        {"wider", 800, 600, 1000, 500, true, 800, 400, 0, 100},
        {"taller", 800, 600, 600, 900, true, 400, 600, 200, 0},
        {"both, the width limits", 800, 600, 1600, 900, true, 800, 450, 0, 75},
        {"both, the height limits", 800, 600, 1000, 900, true, 666.666687f, 600, 66.6666565f, 0},
        {"square", 800, 600, 1000, 1000, true, 600, 600, 100, 0},
        {"4:3 on a wide screen", 28800, 16200, 60000, 45000, true, 21600, 16200, 3600, 0},
        {"wide in a tall box", 600, 800, 700, 750, true, 600, 642.857117f, 0, 78.5714417f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        toolkit::Form form;
        FakePictures pictures;
        toolkit::Image image(form, "Image1", pictures);
        image.SetBounds(0, 0, c.width, c.height);
        toolkit::FitPicture(c.boxWidth, c.boxHeight, image, toolkit::FitRule::Whole);
        toolkit::CenterPicture(c.boxWidth, c.boxHeight, image);
        EXPECT_EQ(image.Stretch(), c.stretched);
        EXPECT_FLOAT_EQ(image.Width(), c.fittedWidth);
        EXPECT_FLOAT_EQ(image.Height(), c.fittedHeight);
        EXPECT_FLOAT_EQ(image.Left(), c.left);
        EXPECT_FLOAT_EQ(image.Top(), c.top);
        EXPECT_LE(image.Width(), c.boxWidth);
        EXPECT_LE(image.Height(), c.boxHeight);
        EXPECT_GE(image.Left(), 0);
        EXPECT_GE(image.Top(), 0);
    }
}

}  // namespace
