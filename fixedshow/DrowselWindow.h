// Drowsel's only window: nine numbered pictures from the program's directory, one a
// second, centred on a maximized dark-blue window; the first mouse move after a short
// start-up grace period ends the program.
#pragma once

#include <cstdint>
#include <string>

#include "toolkit/Form.h"
#include "toolkit/Image.h"
#include "toolkit/Timer.h"
#include "toolkit/WindowSystem.h"

namespace fixedshow {

class MainForm : public toolkit::Form {
public:
    // programDir is the directory the pictures are read from; a drive root ends in "\".
    // Empty (the program's directory is unknown): no picture is read.
    MainForm(toolkit::WindowSystem& windows, toolkit::PictureSource& pictures,
             std::string programDir);

    void Form_Load() override;
    void Form_MouseMove() override;
    void PictureChanger_Timer();
    void Timer1_Timer();

    toolkit::Image Image1;
    toolkit::Timer Timer1;          // counts off the grace period
    toolkit::Timer PictureChanger;  // changes the picture

    std::uint8_t PicNo = 0;     // number of the picture on screen, 1 to 9
    std::int16_t TickCount = 0; // Timer1 ticks so far

private:
    void CenterPic();

    toolkit::WindowSystem& windows_;
    std::string programDir_;
};

}  // namespace fixedshow
