// The options window and the settings file: the load sequence with its one fallback, and
// SaveOptions behind both Accept buttons. A file that is there but cannot be read whole
// is never replaced unasked: the window says what it could not read as it opens, shows
// what it could, and keeps every line it did not change.
#include "options/Options.h"

#include "settings/Settings.h"

namespace options {

namespace {

using settings::SettingsField;

// The directory lists' start after a load, whatever the mode.
constexpr const char* StartDirectory = "C:\\";

settings::Flag FlagOf(const toolkit::MenuItem& item) {
    return item.Checked() ? settings::Flag::On : settings::Flag::Off;
}

constexpr const char* FlagNames[] = {"JPG", "GIF", "BMP"};
constexpr SettingsField FlagFields[] = {SettingsField::JpgFlag, SettingsField::GifFlag, SettingsField::BmpFlag};

// Where a file cut short ends, in words.
std::string WhereItEnds(SettingsField missing, const std::string& modeCode) {
    switch (missing) {
    case SettingsField::Directory: return "before the folder line";
    case SettingsField::PictureList:
        return modeCode == "0100" ? "before its list of folders is complete" : "before its list of pictures is complete";
    case SettingsField::SongList: return "before its list of songs is complete";
    case SettingsField::DurationText: return "before the picture duration line";
    case SettingsField::JpgFlag: return "before the JPG line";
    case SettingsField::GifFlag: return "before the GIF line";
    case SettingsField::BmpFlag: return "before the BMP line";
    case SettingsField::ModeCode:
    case SettingsField::None: break;
    }
    return "early";
}

}  // namespace

void Options::Form_Load() {
    if (!LoadSettings()) {
        LoadFallback();
        // The choice lines of a file the fallback followed still show as they stand, so
        // that Accept keeps them.
        if (!laterLines_.empty()) ApplyChoices(settings::ReadChoices(laterLines_));
    }
    // The folders the lists show now are listed from here on, in the background: the
    // window shows first, and what the load moved away from is never read.
    listings_.Start();
    if (!unread_.empty()) {
        std::string reason = unread_;
        if (!replaceQuestion_.empty()) reason += " Accept asks before it replaces that file.";
        for (const auto& kept : keptFlagLines_)
            if (kept) {
                reason += " Accept keeps such a line as it stands unless you change its tick.";
                break;
            }
        ReportFailure("Not all of the settings in " + host_.SettingsPath() + " could be read.", reason);
    }
    loadedText_ = settings::SettingsText(ShownSettings());
}

bool Options::Form_QueryUnload(toolkit::CloseReason reason) {
    // Accept has saved; a log-off or a shut-down is not held up by a question.
    if (Saved || reason == toolkit::CloseReason::LogOff || reason == toolkit::CloseReason::Shutdown) return false;
    if (settings::SettingsText(ShownSettings()) == loadedText_) return false;
    return !machine_.Dialog.AskYesNo(this, CloseQuestion, MessageTitle);
}

bool Options::LoadSettings() {
    const std::string path = host_.SettingsPath();
    const settings::ReadResult read = settings::ReadSettings(storage_, path);
    if (read.Status == settings::SettingsStatus::NoFile) {
        // A file that is there still holds the user's settings: saving the fallback's
        // values over it unasked would lose them.
        if (!read.Unreadable.empty()) {
            replaceQuestion_ = path + " could not be read when this window opened, so the settings it holds are "
                                      "not the ones shown here.\n\nReplace them with the settings shown here?";
            ReportFailure("The settings could not be read from " + path + ".",
                          read.Unreadable + "\n\nThe window opens with the settings it starts with; Accept asks "
                                            "before it replaces that file.");
        }
        return false;
    }
    const settings::Settings& s = read.Record;
    // A file cut short gives the fields before its missing line, and the entries read
    // into a list cut short; the fallback then fills in only what is missing.
    const bool complete = read.Status == settings::SettingsStatus::Complete;
    if (!complete) {
        cutShortAt_ = read.StoppedAt;
        unread_ = read.StoppedAt == SettingsField::ModeCode
                      ? "The file is empty. The window shows the settings it starts with."
                      : "The file ends " + WhereItEnds(read.StoppedAt, s.ModeCode) +
                            ". The window shows what comes before, and the settings it starts with for the rest.";
        replaceQuestion_ = path + " ended early when this window opened, so the window shows the settings it "
                                  "starts with for what was missing.\n\nReplace the file with the settings shown here?";
    }
    // Kept whatever the load comes to, so that a save keeps what this version does not know.
    laterLines_ = s.LaterLines;
    auto wasRead = [&](SettingsField field) { return complete || field < read.StoppedAt; };

    if (!wasRead(SettingsField::ModeCode)) return false;
    // Selecting the mode empties List1 and shows the mode's page; an unknown code selects
    // nothing, so mode 0 stays from creation.
    const std::optional<settings::PictureMode> mode = settings::ModeOf(s.ModeCode);
    if (mode) Modes.Select(static_cast<int>(*mode));

    if (mode == settings::PictureMode::SingleDirectory) {
        if (!wasRead(SettingsField::Directory)) return false;
        // An empty directory (a file saved after a fallback) leaves Dir1 where it is.
        if (!s.Directory.empty() && !Dir1.SetPath(s.Directory)) return false;
    } else if (mode == settings::PictureMode::MultiDirectory || mode == settings::PictureMode::CustomList) {
        List1.AddItems(s.PictureList);
        if (!wasRead(SettingsField::PictureList)) return false;
    }

    List2.AddItems(s.SongList);
    if (!wasRead(SettingsField::SongList)) return false;

    if (!wasRead(SettingsField::DurationText)) return false;
    MyDuration.SetCaption(s.DurationText + " Ms");

    // A picture-type line that is neither True nor False is shown ticked, as the fallback
    // would, but stops nothing: the show reads the rest of the file all the same.
    const settings::Flag flags[] = {s.JpgFlag, s.GifFlag, s.BmpFlag};
    const std::optional<std::string>* lines[] = {&s.JpgLine, &s.GifLine, &s.BmpLine};
    toolkit::MenuItem* const items[] = {&MnuJpg, &MnuGif, &MnuBmp};
    for (int i = 0; i < 3; ++i) {
        if (!wasRead(FlagFields[i])) return false;
        if (flags[i] == settings::Flag::Invalid) {
            const std::string name = FlagNames[i];
            const std::string& value = lines[i]->value_or(std::string());
            unread_ += (unread_.empty() ? "" : " ") + std::string("The ") + name + " line " +
                       (value.empty() ? "is empty" : "reads \"" + value + "\"") + ", neither True nor False: " +
                       name + " is shown ticked.";
            keptFlagLines_[i] = value;
        }
        items[i]->SetChecked(flags[i] != settings::Flag::Off);
    }
    ApplyChoices(settings::ReadChoices(s.LaterLines));

    // The start directories. A drive root that cannot be read leaves a list where it is.
    if (DirHolder.Caption().empty()) Dir1.SetPath(StartDirectory);
    Dir2.SetPath(StartDirectory);
    Dir3.SetPath(StartDirectory);
    return true;
}

void Options::LoadFallback() {
    // A file cut short keeps what it held up to there: the fallback's values go only where
    // no line was read (so neither the mode nor its list goes).
    if (cutShortAt_ != SettingsField::None) {
        if (cutShortAt_ <= SettingsField::DurationText) MyDuration.SetCaption("1000 Ms");
        toolkit::MenuItem* const items[] = {&MnuJpg, &MnuGif, &MnuBmp};
        for (int i = 0; i < 3; ++i)
            if (cutShortAt_ <= FlagFields[i]) items[i]->SetChecked(true);
        return;
    }
    // Nothing else is reset: what the load applied before it stopped stays.
    MyDuration.SetCaption("1000 Ms");
    Modes.Select(0);
    for (toolkit::MenuItem* type : {&MnuJpg, &MnuGif, &MnuBmp}) type->SetChecked(true);
}

void Options::SaveOptions() {
    if (Saved) return;
    if (!replaceQuestion_.empty()) {
        if (!machine_.Dialog.AskYesNo(this, replaceQuestion_, MessageTitle)) return;
        replaceQuestion_.clear();
    }
    const std::string path = host_.SettingsPath();
    const settings::WriteResult written = settings::WriteSettings(storage_, path, ShownSettings());
    if (written) {
        Saved = true;
        return;
    }
    ReportFailure("The settings could not be saved in " + path + ".",
                  written.Reason + "\n\nYour choices are still in the window: put the cause right and "
                                   "choose Accept again.");
}

settings::Settings Options::ShownSettings() const {
    settings::Settings s;
    s.ModeCode = settings::ModeCodeOf(static_cast<settings::PictureMode>(Modes.Selected()));
    // The writer takes of these only what the mode uses.
    s.Directory = DirHolder.Caption();
    s.PictureList = List1.Items();
    s.SongList = List2.Items();
    const std::string& duration = MyDuration.Caption();  // always ends in " Ms"
    s.DurationText = duration.substr(0, duration.size() >= 3 ? duration.size() - 3 : 0);
    s.JpgFlag = FlagOf(MnuJpg);
    s.GifFlag = FlagOf(MnuGif);
    s.BmpFlag = FlagOf(MnuBmp);
    // A picture-type line that was neither True nor False stays as it stood while its
    // tick is as the load set it.
    settings::Flag* const flags[] = {&s.JpgFlag, &s.GifFlag, &s.BmpFlag};
    std::optional<std::string>* const lines[] = {&s.JpgLine, &s.GifLine, &s.BmpLine};
    for (int i = 0; i < 3; ++i)
        if (keptFlagLines_[i] && *flags[i] == settings::Flag::On) {
            *flags[i] = settings::Flag::Invalid;
            *lines[i] = keptFlagLines_[i];
        }
    s.LaterLines = settings::WriteChoices(MenuChoices(), laterLines_);
    return s;
}

void Options::Command1_Click() { Accept(); }

void Options::Command3_Click() { Accept(); }

void Options::Accept() {
    SaveOptions();
    if (Saved) RequestClose(toolkit::CloseReason::Program);
}

}  // namespace options
