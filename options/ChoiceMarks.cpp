// The options window's choices: the PNG and WebP check marks under "Picture Types", which
// the picture lists follow, and the check marks of the Show menu. Each click inverts its
// own mark; the settings file keeps them as choice lines (settings/Choices.h).
#include "options/Options.h"

namespace options {

namespace {

void Invert(toolkit::MenuItem& item) { item.SetChecked(!item.Checked()); }

}  // namespace

void Options::WireChoices() {
    MnuPng.OnClick = [this] { MnuPng_Click(); };
    MnuWebp.OnClick = [this] { MnuWebp_Click(); };
    MnuShuffle.OnClick = [this] { MnuShuffle_Click(); };
    MnuResume.OnClick = [this] { MnuResume_Click(); };
    MnuSubfolders.OnClick = [this] { MnuSubfolders_Click(); };
    MnuEveryMonitor.OnClick = [this] { MnuEveryMonitor_Click(); };
    MnuFade.OnClick = [this] { MnuFade_Click(); };
}

void Options::MnuPng_Click() {
    Invert(MnuPng);
    FollowPictureTypes();
}

void Options::MnuWebp_Click() {
    Invert(MnuWebp);
    FollowPictureTypes();
}

void Options::MnuShuffle_Click() { Invert(MnuShuffle); }
void Options::MnuResume_Click() { Invert(MnuResume); }
void Options::MnuSubfolders_Click() { Invert(MnuSubfolders); }
void Options::MnuEveryMonitor_Click() { Invert(MnuEveryMonitor); }
void Options::MnuFade_Click() { Invert(MnuFade); }

settings::Choices Options::MenuChoices() const {
    settings::Choices c;
    c.Shuffle = MnuShuffle.Checked();
    c.Resume = MnuResume.Checked();
    c.Subfolders = MnuSubfolders.Checked();
    c.Png = MnuPng.Checked();
    c.WebP = MnuWebp.Checked();
    c.EveryMonitor = MnuEveryMonitor.Checked();
    c.Fade = MnuFade.Checked();
    return c;
}

void Options::ApplyChoices(const settings::Choices& c) {
    MnuShuffle.SetChecked(c.Shuffle);
    MnuResume.SetChecked(c.Resume);
    MnuSubfolders.SetChecked(c.Subfolders);
    MnuPng.SetChecked(c.Png);
    MnuWebp.SetChecked(c.WebP);
    MnuEveryMonitor.SetChecked(c.EveryMonitor);
    MnuFade.SetChecked(c.Fade);
    FollowPictureTypes();
}

void Options::FollowPictureTypes() {
    // The JPG, GIF and BMP marks leave the lists as they are; PNG and WebP add theirs.
    const std::string patterns = settings::PicturePatterns(settings::PicturePattern, MenuChoices());
    for (toolkit::FileListBox* list : {&File1, &File2})
        if (list->Pattern() != patterns) list->SetPattern(patterns);
}

}  // namespace options
