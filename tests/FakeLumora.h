// One run of Lumora over fakes: host, windows, files, pictures, player and settings file,
// with one log that the host, the window system, the player and the diagnostic log all
// write to in order.
#pragma once

#include <string>
#include <vector>

#include "FakeDates.h"
#include "FakeDialogs.h"
#include "FakeFileSystem.h"
#include "FakeFolderLister.h"
#include "FakeHost.h"
#include "FakePictures.h"
#include "FakePlayer.h"
#include "FakeSettingsStorage.h"
#include "FakeWindowSystem.h"
#include "display/MainForm.h"
#include "startup/Saver.h"

// The opt-in diagnostic log: its lines go into the run's log, after "Note ".
struct FakeDiagnostics : toolkit::DiagnosticLog {
    std::vector<std::string>* shared = nullptr;
    void WriteLine(const std::string& text) override { shared->push_back("Note " + text); }
};

struct FakeLumora {
    std::vector<std::string> log;
    FakeHost host;
    FakeWindowSystem windows;
    FakeFileSystem files;
    FakePictures pictures;
    FakeDialogs dialogs;
    FakePlayer player;       // the first window's player (the display's)
    FakePlayer testPlayer;   // the second one's
    FakePlayerFactory players;
    FakeSettingsStorage storage;
    FakeDiagnostics diagnostics;
    FakeFolderLister lister{files};
    FakeDates dates{storage};
    toolkit::Machine machine{windows, dialogs, files, pictures, players, lister, &diagnostics};
    startup::Saver saver{host, machine, storage, &dates};

    static constexpr const char* IniPath = "C:\\Saver\\Lumora.ini";

    FakeLumora() {
        host.shared = &log;
        windows.shared = &log;
        player.shared = &log;
        diagnostics.shared = &log;
        players.players = {&player, &testPlayer};
        pictures.otherSize = {100, 100};
    }

    // The text of a settings file of these lines (CR LF after each).
    static std::string Lines(const std::vector<std::string>& lines) {
        std::string text;
        for (const auto& l : lines) text += l + "\r\n";
        return text;
    }
    // Writes the settings file from its lines.
    void Settings(const std::vector<std::string>& lines) { storage.files[IniPath] = Lines(lines); }

    bool Run(const std::string& arguments) {
        host.arguments = arguments;
        return saver.Main();
    }

    display::MainForm& Form() { return *saver.Display(); }

    // Ticks the show n times and returns the caption after each tick.
    std::vector<std::string> Ticks(int n) {
        std::vector<std::string> captions;
        for (int i = 0; i < n; ++i) {
            Form().Timer1.Tick();
            captions.push_back(Form().Label1.Caption());
        }
        return captions;
    }

    // The calls of the log whose names start with prefix.
    std::vector<std::string> Calls(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& c : log)
            if (c.rfind(prefix, 0) == 0) out.push_back(c);
        return out;
    }
};

using Log = std::vector<std::string>;

inline std::string Caption(const std::string& path) { return "NAME:  " + path; }
