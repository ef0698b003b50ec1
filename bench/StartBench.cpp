// start_bench.exe TREE FOLDER [--runs N]: how soon the show's first picture comes. TREE
// holds 100 000 pictures in 5050 folders, FOLDER 100 000 pictures in one folder (both
// written by bench/start-bench). In this process, over the real files and window: a bare
// listing of FOLDER, then the display window from its load until its first picture is
// painted, over the tree with Subfolders and Shuffle with and without the state of a
// whole round, with a state of a million pictures that are gone, and over the folder
// without choices, shuffled, and shuffled with the state of its round. Medians of N runs.
// Run it inside scripts/wine-env.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/ShowBench.h"
#include "display/ShowOrder.h"
#include "settings/ShowState.h"
#include "support/PictureWriter.h"
#include "support/TempDir.h"
#include "win32/platform/Utf8.h"

namespace {

using bench::Clock;
using bench::Milliseconds;
using bench::TimeOnce;

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

void Report(const char* what, const std::vector<double>& runs, const std::string& more = std::string()) {
    std::printf("  %-58s %9.1f ms%s\n", what, Median(runs), more.c_str());
    std::fflush(stdout);
}

std::string Settings(const std::string& dir, const std::string& choices) {
    return "1000\r\n" + dir + "\r\n0\r\n60000\r\nTrue\r\nTrue\r\nTrue\r\n" + choices;
}

// A FindFirstFileExW walk over dir, counting its entries: what any listing costs.
int BareListing(const std::string& dir) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileExW(win32::Widen(dir + "\\*").c_str(), FindExInfoBasic, &data, FindExSearchNameMatch,
                                   nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE) return 0;
    int n = 0;
    do ++n;
    while (FindNextFileW(find, &data));
    FindClose(find);
    return n;
}

// The display window's load until its first picture is painted; the state file, when
// state is not empty, put in place first. The window's own save at its end is undone.
double FirstPicture(const std::string& program, const std::string& settings, const std::string& state) {
    const std::string statePath = toolkit::JoinPath(program, settings::StateFileName);
    DeleteFileW(win32::Widen(statePath).c_str());
    if (!state.empty()) testsupport::WriteBytes(statePath, state);
    bench::ShowWindow show(program, settings);
    const double ms = TimeOnce([&] {
        show.Load();
        show.UntilPainted();
    });
    if (show.form->Image1.PictureOnItsWay()) std::fprintf(stderr, "start_bench: no picture within 3 s\n");
    show.form->RequestClose(toolkit::CloseReason::Program);
    return ms;
}

// The state a shuffled show over settings leaves once it has dealt the whole source.
std::string WholeRoundState(const std::string& program, const std::string& settings) {
    const std::string statePath = toolkit::JoinPath(program, settings::StateFileName);
    DeleteFileW(win32::Widen(statePath).c_str());
    bench::ShowWindow show(program, settings);
    show.Load();
    while (show.form->Timer2.Enabled()) show.form->Timer2.Tick();
    show.form->RequestClose(toolkit::CloseReason::Program);
    return testsupport::ReadBytes(statePath);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: start_bench TREE FOLDER [--runs N]\n");
        return 2;
    }
    const std::string tree = win32::Narrow(std::wstring(argv[1])), folder = win32::Narrow(std::wstring(argv[2]));
    int runs = 5;
    for (int i = 3; i + 1 < argc; i += 2)
        if (std::wstring(argv[i]) == L"--runs") runs = std::max(1, _wtoi(argv[i + 1]));
    testsupport::TempDir temp;
    const std::string program = temp.File("program");
    CreateDirectoryW(win32::Widen(program).c_str(), nullptr);
    std::printf("first picture, medians of %d runs\n", runs);

    std::vector<double> listing;
    int entries = 0;
    for (int i = 0; i < runs; ++i) listing.push_back(TimeOnce([&] { entries = BareListing(folder); }));
    Report("a bare listing of the folder", listing, "  (" + std::to_string(entries) + " entries)");

    auto measure = [&](const char* what, const std::string& settings, const std::string& state,
                       const std::string& more = std::string()) {
        std::vector<double> times;
        for (int i = 0; i < runs; ++i) times.push_back(FirstPicture(program, settings, state));
        Report(what, times, more);
    };
    auto bytes = [](const std::string& s) { return "  (a state of " + std::to_string(s.size() / 1024) + " KB)"; };

    const std::string folderPlain = Settings(folder, "");
    const std::string folderShuffled = Settings(folder, "Shuffle=True\r\n");
    measure("the folder, no choices", folderPlain, "");
    measure("the folder, Shuffle, no state", folderShuffled, "");
    const std::string folderState = WholeRoundState(program, folderShuffled);
    measure("the folder, Shuffle, the state of its round", folderShuffled, folderState, bytes(folderState));

    const std::string treeShuffled = Settings(tree, "Subfolders=True\r\nShuffle=True\r\n");
    measure("the tree, Subfolders and Shuffle, no state", treeShuffled, "");
    const std::string treeState = WholeRoundState(program, treeShuffled);
    measure("the tree, Subfolders and Shuffle, the state of its round", treeShuffled, treeState, bytes(treeState));

    // A round of a million pictures in 10 000 folders that are no longer there, then the tree's.
    settings::ShowState gone = *settings::ReadShowState(treeState);
    std::vector<std::string> round;
    for (int f = 0; f < 10000; ++f)
        for (int p = 0; p < 100; ++p)
            round.push_back(tree + "\\gone " + std::to_string(f) + "\\IMG_" + std::to_string(10000 + p) + ".jpg");
    round.insert(round.end(), gone.Round.begin(), gone.Round.end());
    gone.Round = std::move(round);
    gone.Shown = 0;
    const std::string goneState = settings::WriteShowState(gone);
    measure("the tree, the state of a million pictures gone, then its own", treeShuffled, goneState, bytes(goneState));
    return 0;
}
