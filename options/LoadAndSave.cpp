// The options window and the settings file: the load sequence with its one fallback,
// silent unless the file is there but cannot be read, and SaveOptions behind both Accept
// buttons.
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

}  // namespace

void Options::Form_Load() {
    if (!LoadSettings()) LoadFallback();
}

bool Options::LoadSettings() {
    const settings::ReadResult read = settings::ReadSettings(storage_, host_.SettingsPath());
    if (read.Status == settings::SettingsStatus::NoFile) {
        // A file that is there still holds the user's settings: saving the fallback's
        // values over it unasked would lose them.
        if (!read.Unreadable.empty()) {
            askBeforeReplacing_ = true;
            ReportFailure("The settings could not be read from " + host_.SettingsPath() + ".",
                          read.Unreadable + "\n\nThe window opens with the settings it starts with; Accept asks "
                                            "before it replaces that file.");
        }
        return false;
    }
    const settings::Settings& s = read.Record;
    // A file cut short gives the fields before its missing line, and the entries read
    // into a list cut short, then the fallback.
    const bool complete = read.Status == settings::SettingsStatus::Complete;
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

    const std::pair<SettingsField, settings::Flag> flags[] = {
        {SettingsField::JpgFlag, s.JpgFlag}, {SettingsField::GifFlag, s.GifFlag}, {SettingsField::BmpFlag, s.BmpFlag}};
    toolkit::MenuItem* const items[] = {&MnuJpg, &MnuGif, &MnuBmp};
    for (int i = 0; i < 3; ++i) {
        const auto [field, flag] = flags[i];
        if (!wasRead(field) || flag == settings::Flag::Invalid) return false;
        items[i]->SetChecked(flag == settings::Flag::On);
    }
    ApplyChoices(settings::ReadChoices(s.LaterLines));

    // The start directories. A drive root that cannot be read leaves a list where it is.
    if (DirHolder.Caption().empty()) Dir1.SetPath(StartDirectory);
    Dir2.SetPath(StartDirectory);
    Dir3.SetPath(StartDirectory);
    return true;
}

void Options::LoadFallback() {
    // Nothing else is reset: what the load applied before it stopped stays.
    MyDuration.SetCaption("1000 Ms");
    Modes.Select(0);
    for (toolkit::MenuItem* type : {&MnuJpg, &MnuGif, &MnuBmp}) type->SetChecked(true);
}

void Options::SaveOptions() {
    if (Saved) return;
    if (askBeforeReplacing_) {
        if (!machine_.Dialog.AskYesNo(this,
                                      host_.SettingsPath() + " could not be read when this window opened, so the "
                                                       "settings it holds are not the ones shown here.\n\n"
                                                       "Replace them with the settings shown here?",
                                      MessageTitle))
            return;
        askBeforeReplacing_ = false;
    }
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
    s.LaterLines = settings::WriteChoices(MenuChoices(), laterLines_);

    const std::string path = host_.SettingsPath();
    const settings::WriteResult written = settings::WriteSettings(storage_, path, s);
    if (written) {
        Saved = true;
        return;
    }
    ReportFailure("The settings could not be saved in " + path + ".",
                  written.Reason + "\n\nYour choices are still in the window: put the cause right and "
                                   "choose Accept again.");
}

void Options::Command1_Click() { Accept(); }

void Options::Command3_Click() { Accept(); }

void Options::Accept() {
    SaveOptions();
    if (Saved) RequestClose(toolkit::CloseReason::Program);
}

}  // namespace options
