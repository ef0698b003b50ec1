// A black window over a monitor other than the one the show is on, so that in run mode
// no desktop stays readable or usable beside the show. Its input counts as the show's: a
// typed key, a button release, the moves over it and the step keys reach the display
// window's handlers.
// With the choice of every monitor it shows pictures of the show's source too, each fitted
// and centred on its own monitor with its caption, as the show's own window does.
#pragma once

#include <memory>
#include <string>

#include "display/PictureScreen.h"
#include "toolkit/Form.h"
#include "toolkit/Image.h"
#include "toolkit/Label.h"

namespace display {

class MainForm;

class CoverForm : public toolkit::Form {
public:
    // Covers area and hands its input to show; it is owned by the show's window and goes
    // with it. With pictures it has a picture and a caption of its own; without, it stays
    // black.
    CoverForm(MainForm& show, const toolkit::ScreenArea& area, toolkit::PictureSource* pictures = nullptr);
    ~CoverForm() override;

    bool ShowsPictures() const { return Image1 != nullptr; }
    // The picture and its caption, and what shows them as the show's window shows its own
    // (caption, load, fit, centre); null on a black cover.
    std::unique_ptr<toolkit::Label> Label1;
    std::unique_ptr<toolkit::Image> Image1;
    std::unique_ptr<PictureScreen> Screen;

    void Form_KeyPress(int character) override;
    bool Form_KeyDown(int key, int shift) override;
    void Form_MouseUp(int button) override;
    void Form_MouseMove() override;
    // Closing a cover is asking the show to close; the cover itself goes with the show.
    bool Form_QueryUnload(toolkit::CloseReason reason) override;

private:
    MainForm& show_;
};

}  // namespace display
