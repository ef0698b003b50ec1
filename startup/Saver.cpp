// The start-up module (stub until the implementation lands).
#include "startup/Saver.h"

#include "display/MainForm.h"

namespace startup {

Saver::Saver(Host& host, Services& services) : host_(host), services_(services) {}
Saver::~Saver() = default;

bool Saver::Main() { return ReadCommandLine() && Dispatch(); }
bool Saver::ReadCommandLine() { return true; }
bool Saver::Dispatch() { return false; }
bool Saver::PasswordEnabled() { return false; }
void Saver::EnterSaverMode(toolkit::Form&) {}
void Saver::LeaveSaverMode(toolkit::Form&) {}
bool Saver::RefuseClose(toolkit::Form&, toolkit::CloseReason) { return false; }
void Saver::ChangePassword() {}
void Saver::EmbedPreview() {}
void Saver::SetCmdSwitch(const std::string& text) { cmdSwitch_ = (text + "  ").substr(0, 2); }
display::MainForm& Saver::LoadDisplay() {
    display_ = std::make_unique<display::MainForm>(*this);
    return *display_;
}

bool RunLumora(Services& services, Host& host, const std::function<void()>& runMessageLoop) {
    Saver saver(host, services);
    const bool shown = saver.Main();
    if (shown && runMessageLoop) runMessageLoop();
    return shown;
}

}  // namespace startup
