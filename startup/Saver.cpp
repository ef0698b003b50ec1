// Main and the procedures of the start-up module. Everything it asks of the system goes
// through Host, as intents; the message boxes come from the machine's dialogs.
#include "startup/Saver.h"

#include <optional>
#include <vector>

#include "display/CoverForm.h"
#include "display/MainForm.h"
#include "options/Options.h"
#include "settings/Settings.h"
#include "toolkit/FileSystem.h"

namespace startup {

namespace {

// Splits UTF-8 text into its characters; a stray byte counts as one character.
std::vector<std::string> Characters(const std::string& text) {
    std::vector<std::string> chars;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t n = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        size_t end = i + 1;
        while (end < text.size() && end < i + n &&
               (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            ++end;
        chars.push_back(text.substr(i, end - i));
        i = end;
    }
    return chars;
}

// Upper case for ASCII and the Latin-1 letters (U+00E0..U+00FE but U+00F7).
std::string Upper(const std::string& text) {
    std::string out = text;
    for (size_t i = 0; i < out.size(); ++i) {
        const auto c = static_cast<unsigned char>(out[i]);
        if (c >= 'a' && c <= 'z') {
            out[i] = static_cast<char>(c - 'a' + 'A');
        } else if (c == 0xC3 && i + 1 < out.size()) {
            const auto d = static_cast<unsigned char>(out[i + 1]);
            if (d >= 0xA0 && d <= 0xBE && d != 0xB7) out[i + 1] = static_cast<char>(d - 0x20);
            ++i;
        }
    }
    return out;
}

std::string TrimSpaces(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A decimal integer, optionally signed and surrounded by spaces, within 32 bits.
bool ParseHandle(const std::string& text, std::int32_t& value) {
    const std::string t = TrimSpaces(text);
    size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    if (i == t.size()) return false;
    std::int64_t magnitude = 0;
    for (; i < t.size(); ++i) {
        if (t[i] < '0' || t[i] > '9') return false;
        magnitude = magnitude * 10 + (t[i] - '0');
        if (magnitude > 2147483648LL) return false;
    }
    const std::int64_t v = negative ? -magnitude : magnitude;
    if (v > 2147483647LL) return false;
    value = static_cast<std::int32_t>(v);
    return true;
}

// The switch as the dispatch compares it: exactly, all two characters.
RunSwitch SwitchOf(const std::string& cmdSwitch) {
    if (cmdSwitch == "/C") return RunSwitch::Configure;
    if (cmdSwitch == "/P") return RunSwitch::Preview;
    if (cmdSwitch == "/A") return RunSwitch::ChangePassword;
    if (cmdSwitch == "/S") return RunSwitch::Run;
    return RunSwitch::Other;
}

}  // namespace

Saver::Saver(Host& host, toolkit::Machine& machine, settings::SettingsStorage& storage,
             display::DateServices* dates)
    : host_(host), machine_(machine), storage_(storage), dates_(dates) {}

Saver::~Saver() = default;

bool Saver::Main() { return ReadCommandLine() && Dispatch(); }

bool Saver::ReadCommandLine() {
    // Step 1: classify the operating system.
    platform_ = host_.SystemPlatform();
    winPlatform_ = platform_ == Platform::Win9x ? "9x" : platform_ == Platform::NT ? "NT" : "Unknown";

    // Step 2: the switch, from the trimmed, upper-cased text.
    const std::string args = host_.ArgumentText();
    SetCmdSwitch(Upper(TrimSpaces(args)) + "  ");
    switch_ = SwitchOf(cmdSwitch_);

    // Step 3: the handle is everything after the first three characters of the text as given.
    hostWnd_ = 0;
    if (switch_ == RunSwitch::ChangePassword || switch_ == RunSwitch::Preview) {
        const std::vector<std::string> chars = Characters(args);
        std::string rest;
        for (size_t i = 3; i < chars.size(); ++i) rest += chars[i];
        std::int32_t handle = 0;
        if (chars.size() < 3 || !ParseHandle(rest, handle)) {
            ShowMessage("The text after the switch is not a window handle: \"" + rest + "\"",
                        toolkit::MessageIcon::Error);
            return false;
        }
        hostWnd_ = handle;
    }
    return true;
}

bool Saver::Dispatch() {
    switch (switch_) {
    case RunSwitch::Configure:
        return ShowOptions();
    case RunSwitch::Preview:
        EmbedPreview();
        return true;
    case RunSwitch::ChangePassword:
        ChangePassword();
        return false;
    case RunSwitch::Run: {
        // The run mode claims its mark first, so a later copy sees this one.
        if (host_.AnotherCopyRunning() && !host_.DisplayPropertiesOpen()) return false;
        display::MainForm& form = LoadDisplay();
        form.Label1.SetVisible(true);
        CoverOtherMonitors(form);
        machine_.Windows.Show(form);  // last, so the show has the keyboard
        return true;
    }
    case RunSwitch::Other:
        break;
    }
    // No error: the switch is only shown.
    ShowMessage(cmdSwitch_, toolkit::MessageIcon::Information);
    return false;
}

void Saver::ShowMessage(const std::string& text, toolkit::MessageIcon icon) {
    machine_.Dialog.ShowMessage(nullptr, text, "Lumora", icon);
}

void Saver::CoverOtherMonitors(display::MainForm& show) {
    // The show is on the primary monitor; every other one gets a black window of its own,
    // kept above other windows as the show is while a password is in use. With the choice
    // of every monitor, each shows pictures of the show's source too.
    bool topmost = false, asked = false;
    const bool pictures = show.ShowsEveryMonitor();
    for (const toolkit::Monitor& monitor : machine_.Windows.Monitors()) {
        if (monitor.Primary) continue;
        covers_.push_back(
            std::make_unique<display::CoverForm>(show, monitor.Area, pictures ? &machine_.Pictures : nullptr));
        display::CoverForm& cover = *covers_.back();
        machine_.Windows.Load(cover);
        if (pictures) show.AddScreen(cover);
        if (!asked) {
            topmost = PasswordEnabled();
            asked = true;
        }
        if (topmost) host_.SetTopmost(cover.Handle(), true);
        machine_.Windows.Show(cover);
    }
}

bool Saver::ShowOptions() {
    // The only window of the run, without owner and not modal; the run ends with it.
    options_ = std::make_unique<options::Options>(*this, machine_, storage_);
    machine_.Windows.Load(*options_);
    machine_.Windows.Show(*options_);
    return true;
}

void Saver::SetCmdSwitch(const std::string& text) {
    std::vector<std::string> chars = Characters(text);
    chars.resize(2, " ");
    cmdSwitch_ = chars[0] + chars[1];
}

display::MainForm& Saver::LoadDisplay() {
    display_ = std::make_unique<display::MainForm>(*this, machine_, storage_);
    machine_.Windows.Load(*display_);
    return *display_;
}

bool Saver::PasswordEnabled() {
    // Only the 9x family has the password; elsewhere the setting is not even read.
    return platform_ == Platform::Win9x && host_.PasswordSettingOn();
}

void Saver::EnterSaverMode(toolkit::Form& window) {
    if (PasswordEnabled()) {
        host_.SetSaverRunning(true);
        host_.SetTopmost(window.Handle(), true);
    }
    host_.ShowPointer(false);
}

void Saver::LeaveSaverMode(toolkit::Form& window) {
    host_.ShowPointer(true);
    if (PasswordEnabled()) {
        host_.SetSaverRunning(false);
        host_.SetTopmost(window.Handle(), false);
    }
}

bool Saver::RefuseClose(toolkit::Form& window, toolkit::CloseReason reason) {
    if (reason == toolkit::CloseReason::LogOff || reason == toolkit::CloseReason::Shutdown)
        return false;
    if (switch_ != RunSwitch::Run || !PasswordEnabled()) return false;
    host_.ShowPointer(true);
    const std::optional<bool> verified = host_.VerifyPassword(window.Handle());
    host_.ShowPointer(false);
    // A prompt that cannot be shown refuses the close like a wrong password.
    return !verified.value_or(false);
}

void Saver::ChangePassword() {
    if (!host_.ChangePassword(hostWnd_)) ShowMessage("Password could not be changed", toolkit::MessageIcon::Warning);
}

void Saver::EmbedPreview() {
    display::MainForm& form = LoadDisplay();
    form.Label1.SetVisible(false);
    host_.EmbedInPane(form.Handle(), hostWnd_);
    // The pane may go without destroying this window (its process dies): check for it.
    form.HostCheck.SetEnabled(true);
}

display::ShowHost::Mode Saver::RunMode() const {
    // The display is loaded only for the run switch and the preview.
    return switch_ == RunSwitch::Preview ? Mode::Preview : Mode::Run;
}

bool Saver::HostPaneAlive() { return host_.WindowExists(hostWnd_); }
std::string Saver::SettingsPath() {
    // A program that cannot tell its own directory has no settings file, rather than one
    // in the root of the current drive.
    const std::string dir = host_.ProgramDirectory();
    return dir.empty() ? std::string() : toolkit::JoinPath(dir, settings::FileName);
}
std::string Saver::StartDirectory() { return host_.CurrentDirectory(); }

bool RunLumora(toolkit::Machine& machine, settings::SettingsStorage& storage, Host& host,
               const std::function<void()>& runMessageLoop, display::DateServices* dates) {
    Saver saver(host, machine, storage, dates);
    const bool shown = saver.Main();
    if (shown && runMessageLoop) runMessageLoop();
    return shown;
}

}  // namespace startup
