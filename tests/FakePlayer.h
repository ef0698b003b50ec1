// A song player for the native tests: files can be made unopenable or unplayable, a song
// can be made to finish, and the calls that give it a file or start it are logged. It
// answers at once, or (async) when the test lets the answer come, as the real player does.
#pragma once

#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "toolkit/Player.h"

struct FakePlayer : toolkit::Player {
    int state = Closed;
    std::set<std::string> unopenable, unplayable;
    std::vector<std::string> calls;  // "Open <path>", "Play", "Stop", "Pause", "Resume"
    std::vector<std::string>* shared = nullptr;
    bool eventsInsideCalls = false;  // raise the open's state change before SetFileName returns
    bool async = false;  // SetFileName and Play answer with Answer(): the state reads 3 until then
    bool answerPending = false, playAsked = false;

    void Log(const std::string& s) {
        calls.push_back(s);
        if (shared) shared->push_back(s);
    }
    void SetState(int s) {
        const int old = state;
        state = s;
        if (old != s && eventsInsideCalls && PlayStateChange) PlayStateChange(old, s);
    }
    int PlayState() override { return state; }
    bool SetFileName(const std::string& path) override {
        Log("Open " + path);
        file = path;
        if (async) {
            state = Waiting;
            answerPending = true;
            playAsked = false;
            return true;
        }
        SetState(unopenable.count(path) ? Closed : Stopped);
        return state == Stopped;
    }
    bool Play() override {
        Log("Play");
        if (async) {
            if (state == Closed && !answerPending) return false;
            answerPending = playAsked = true;
            state = Waiting;
            return true;
        }
        if (state == Closed || unplayable.count(file)) return false;
        state = Playing;
        return true;
    }
    void Stop() override {
        Log("Stop");
        if (state == Playing || state == Paused) state = Stopped;
    }
    void Pause() override {
        Log("Pause");
        if (state == Playing) Finish(Paused);
    }
    void Resume() override {
        Log("Resume");
        if (state == Paused) Finish(Playing);
    }
    // The song ends (or stops for another reason): the state becomes s and the event comes.
    void Finish(int s = Stopped) {
        const int old = state;
        state = s;
        if (PlayStateChange) PlayStateChange(old, s);
    }
    // The answer to the calls since the last one: the state they lead to, and its event.
    void Answer() {
        if (!answerPending) return;
        answerPending = false;
        Finish(unopenable.count(file) ? Closed : playAsked && !unplayable.count(file) ? Playing : Stopped);
    }
    // The songs given to the player, in order.
    std::vector<std::string> Opened() const {
        std::vector<std::string> out;
        for (const auto& c : calls)
            if (c.rfind("Open ", 0) == 0) out.push_back(c.substr(5));
        return out;
    }

    std::string file;
};

// Hands out the players of a test in turn, the display's first: each window gets a proxy
// of the next one, so the test keeps hold of the player it scripts and watches.
struct FakePlayerFactory : toolkit::PlayerFactory {
    std::vector<FakePlayer*> players;
    size_t made = 0;

    struct Proxy : toolkit::Player {
        FakePlayer& p;
        explicit Proxy(FakePlayer& player) : p(player) {
            p.PlayStateChange = [this](int o, int n) {
                if (PlayStateChange) PlayStateChange(o, n);
            };
        }
        ~Proxy() override { p.PlayStateChange = nullptr; }
        int PlayState() override { return p.PlayState(); }
        bool SetFileName(const std::string& path) override { return p.SetFileName(path); }
        bool Play() override { return p.Play(); }
        void Stop() override { p.Stop(); }
        void Pause() override { p.Pause(); }
        void Resume() override { p.Resume(); }
    };

    std::unique_ptr<toolkit::Player> CreatePlayer() override {
        if (made >= players.size()) players.push_back(&spare_.emplace_back());
        return std::make_unique<Proxy>(*players[made++]);
    }

private:
    std::deque<FakePlayer> spare_;
};
