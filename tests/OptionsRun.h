// A configure run of Lumora over fakes, for the options window's tests: a small drive C:
// (the process starts in C:\Work), a second drive D:, and the window once "/c" opened it.
#pragma once

#include <string>
#include <vector>

#include "FakeLumora.h"
#include "options/Options.h"

struct OptionsRun : FakeLumora {
    OptionsRun() {
        files.dirs["C:\\"] = {"Work", "Pics", "Music"};
        files.files["C:\\"] = {"root.jpg", "root.mp3"};
        files.dirs["C:\\Work"] = {"Sub"};
        files.files["C:\\Work"] = {"w2.jpg", "w1.gif", "notes.txt", "w3.bmp", "tune.MP3"};
        files.files["C:\\Work\\Sub"] = {};
        files.files["C:\\Pics"] = {"b.jpeg", "a.jpg"};
        files.files["C:\\Music"] = {"one.mp3", "two.mp3"};
        files.drives = {"C:\\", "D:\\"};
        files.dirs["D:\\"] = {"Photos"};
        files.files["D:\\Photos"] = {"d.jpg"};
        files.driveDirs["D:\\"] = "D:\\Photos";
        // The options window is the only one of the run, so the first player is its own.
        players.players = {&testPlayer};
    }

    // Starts the configure run; the window has loaded and is shown.
    options::Options& Open() {
        Run("/c");
        return Window();
    }
    options::Options& Window() { return *saver.OptionsWindow(); }
};
