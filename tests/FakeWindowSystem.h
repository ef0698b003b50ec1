// A window system for the native tests: loading attaches a peer of a set size (and, when
// the test asks, peers of the controls) and runs the load handler; Load, Show, Destroy
// and EndProgram are logged.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/Form.h"
#include "toolkit/WindowSystem.h"

struct FakeFormPeer : toolkit::FormPeer {
    float width = 800, height = 600;  // twips
    std::intptr_t handle = 0x1234;
    bool destroyed = false;
    int redraws = 0;
    std::vector<int> fades;  // the FadeIn calls, by their milliseconds
    std::vector<std::string>* log = nullptr;

    float TwipsPerPixel() const override { return 1.0f; }  // pictures' pixels are twips
    float Width() const override { return width; }
    float Height() const override { return height; }
    void Redraw() override { ++redraws; }
    void Destroy() override {
        destroyed = true;
        if (log) log->push_back("Destroy");
    }
    std::intptr_t Handle() const override { return handle; }
    void FadeIn(int ms) override { fades.push_back(ms); }
};

struct FakeWindowSystem : toolkit::WindowSystem {
    std::vector<std::string> calls;
    std::vector<std::string>* shared = nullptr;
    FakeFormPeer peer;  // the peer of the first window loaded
    std::vector<std::unique_ptr<FakeFormPeer>> others;  // those of the windows after it
    std::vector<toolkit::Form*> loaded;
    std::vector<toolkit::Monitor> monitors{{{0, 0, 1024, 768}, true}};
    int endings = 0;
    // When set, binds the controls of each form loaded, before its load handler runs.
    std::function<void(toolkit::Form&)> bind;

    void Log(const std::string& s) {
        calls.push_back(s);
        if (shared) shared->push_back(s);
    }
    void Load(toolkit::Form& form) override {
        Log("Load");
        FakeFormPeer* p = &peer;
        if (!loaded.empty()) {
            others.push_back(std::make_unique<FakeFormPeer>());
            p = others.back().get();
            p->handle = peer.handle + static_cast<std::intptr_t>(others.size());
        }
        loaded.push_back(&form);
        p->log = shared ? shared : &calls;
        form.AttachPeer(p);
        if (bind) bind(form);
        form.Form_Load();
    }
    void Show(toolkit::Form&) override { Log("Show"); }
    void EndProgram() override {
        ++endings;
        Log("EndProgram");
    }
    std::vector<toolkit::Monitor> Monitors() override { return monitors; }
};
