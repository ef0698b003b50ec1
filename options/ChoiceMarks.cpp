// The options window's choices: the PNG, WebP, HEIC and AVIF check marks under "Picture
// Types", which
// the picture lists follow, and the check marks of the Show menu, with its caption
// submenu. Each click inverts its own mark (a caption item marks itself alone); the
// settings file keeps them as choice lines (settings/Choices.h).
#include "options/Options.h"

namespace options {

namespace {

void Invert(toolkit::MenuItem& item) { item.SetChecked(!item.Checked()); }

// The Show menu's check marks and the choice each one holds.
struct Mark {
    toolkit::MenuItem Options::*Item;
    bool settings::Choices::*Field;
};
constexpr Mark kMarks[] = {
    {&Options::MnuShuffle, &settings::Choices::Shuffle},
    {&Options::MnuByDate, &settings::Choices::ByDate},
    {&Options::MnuOnThisDay, &settings::Choices::OnThisDay},
    {&Options::MnuResume, &settings::Choices::Resume},
    {&Options::MnuSubfolders, &settings::Choices::Subfolders},
    {&Options::MnuEveryMonitor, &settings::Choices::EveryMonitor},
    {&Options::MnuFade, &settings::Choices::Fade},
    {&Options::MnuWholePicture, &settings::Choices::WholePicture},
    {&Options::MnuPassOverBroken, &settings::Choices::PassOverBroken},
    {&Options::MnuPortraitPairs, &settings::Choices::PortraitPairs},
    {&Options::MnuSoftBackground, &settings::Choices::SoftBackground},
    {&Options::MnuStepKeys, &settings::Choices::StepKeys},
};

// The caption submenu's items and the kind each one names.
struct CaptionItem {
    toolkit::MenuItem Options::*Item;
    settings::CaptionKind Kind;
};
constexpr CaptionItem kCaptionItems[] = {
    {&Options::MnuCaptionPath, settings::CaptionKind::Path},
    {&Options::MnuCaptionName, settings::CaptionKind::Name},
    {&Options::MnuCaptionNameAndDate, settings::CaptionKind::NameAndDate},
    {&Options::MnuCaptionNone, settings::CaptionKind::None},
};

}  // namespace

void Options::WireChoices() {
    MnuPng.OnClick = [this] { MnuPng_Click(); };
    MnuWebp.OnClick = [this] { MnuWebp_Click(); };
    MnuHeic.OnClick = [this] { MnuHeic_Click(); };
    MnuAvif.OnClick = [this] { MnuAvif_Click(); };
    for (const Mark& mark : kMarks) {
        toolkit::MenuItem& item = this->*mark.Item;
        item.OnClick = [&item] { Invert(item); };
    }
    for (const CaptionItem& c : kCaptionItems)
        (this->*c.Item).OnClick = [this, kind = c.Kind] { MnuCaption_Click(kind); };
    MnuCaptionPath.SetChecked(true);
}

void Options::MnuPng_Click() {
    Invert(MnuPng);
    FollowPictureTypes();
}

void Options::MnuWebp_Click() {
    Invert(MnuWebp);
    FollowPictureTypes();
}

void Options::MnuHeic_Click() {
    Invert(MnuHeic);
    FollowPictureTypes();
}

void Options::MnuAvif_Click() {
    Invert(MnuAvif);
    FollowPictureTypes();
}

void Options::MnuCaption_Click(settings::CaptionKind kind) {
    for (const CaptionItem& c : kCaptionItems) (this->*c.Item).SetChecked(c.Kind == kind);
}

settings::Choices Options::MenuChoices() const {
    settings::Choices c;
    for (const Mark& mark : kMarks) c.*mark.Field = (this->*mark.Item).Checked();
    c.Png = MnuPng.Checked();
    c.WebP = MnuWebp.Checked();
    c.Heic = MnuHeic.Checked();
    c.Avif = MnuAvif.Checked();
    for (const CaptionItem& item : kCaptionItems)
        if ((this->*item.Item).Checked()) c.Caption = item.Kind;
    return c;
}

void Options::ApplyChoices(const settings::Choices& c) {
    for (const Mark& mark : kMarks) (this->*mark.Item).SetChecked(c.*mark.Field);
    MnuPng.SetChecked(c.Png);
    MnuWebp.SetChecked(c.WebP);
    MnuHeic.SetChecked(c.Heic);
    MnuAvif.SetChecked(c.Avif);
    MnuCaption_Click(c.Caption);
    FollowPictureTypes();
}

void Options::FollowPictureTypes() {
    // The JPG, GIF and BMP marks leave the lists as they are; PNG, WebP, HEIC and AVIF add
    // theirs.
    const std::string patterns = settings::PicturePatterns(settings::PicturePattern, MenuChoices());
    for (toolkit::FileListBox* list : {&File1, &File2})
        if (list->Pattern() != patterns) list->SetPattern(patterns);
}

}  // namespace options
