// A black window over a monitor other than the one the show is on, so that in run mode
// no desktop stays readable or usable beside the show. Its input counts as the show's: a
// typed key, a button release and the moves over it reach the display window's handlers.
#pragma once

#include "toolkit/Form.h"

namespace display {

class MainForm;

class CoverForm : public toolkit::Form {
public:
    // Covers area and hands its input to show; it is owned by the show's window and goes
    // with it.
    CoverForm(MainForm& show, const toolkit::ScreenArea& area);

    void Form_KeyPress(int character) override;
    void Form_MouseUp(int button) override;
    void Form_MouseMove() override;
    // Closing a cover is asking the show to close; the cover itself goes with the show.
    bool Form_QueryUnload(toolkit::CloseReason reason) override;

private:
    MainForm& show_;
};

}  // namespace display
