// The choice lines after the fixed sequence of "Lumora.ini": read by name, written back
// into the lines they came from, every line of another name, and of a choice that did not
// change, left as it stands.
#include "settings/Choices.h"

#include <cstddef>
#include <optional>
#include <string_view>

#include "settings/Settings.h"

namespace settings {

namespace {

struct Entry {
    const char* Name;
    bool Choices::*Field;
};

// In the order a save appends them.
constexpr Entry kChoices[] = {
    {"Shuffle", &Choices::Shuffle},       {"Resume", &Choices::Resume},
    {"Subfolders", &Choices::Subfolders}, {"PNG", &Choices::Png},
    {"WebP", &Choices::WebP},             {"EveryMonitor", &Choices::EveryMonitor},
    {"Fade", &Choices::Fade},             {"WholePicture", &Choices::WholePicture},
    {"PassOverBroken", &Choices::PassOverBroken}, {"PortraitPairs", &Choices::PortraitPairs},
    {"SoftBackground", &Choices::SoftBackground}, {"StepKeys", &Choices::StepKeys},
    {"HEIC", &Choices::Heic},             {"AVIF", &Choices::Avif},
    {"ByDate", &Choices::ByDate},         {"OnThisDay", &Choices::OnThisDay},
};
// The caption's line comes after them: its index is the table's size.
constexpr const char* kCaptionName = "Caption";
constexpr std::size_t kCaption = std::size(kChoices);
constexpr CaptionKind kCaptionKinds[] = {CaptionKind::Path, CaptionKind::Name, CaptionKind::NameAndDate,
                                         CaptionKind::None};

std::string_view Trim(std::string_view s) {
    const std::size_t first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// The choice a line names, with its value; nothing for a line of another kind.
std::optional<std::size_t> ChoiceOf(std::string_view line, std::string_view& value) {
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    const std::string_view name = Trim(line.substr(0, equals));
    value = Trim(line.substr(equals + 1));
    if (SameName(name, kCaptionName)) return kCaption;
    for (std::size_t i = 0; i < std::size(kChoices); ++i)
        if (SameName(name, kChoices[i].Name)) return i;
    return std::nullopt;
}

CaptionKind CaptionOf(std::string_view value) {
    for (CaptionKind kind : kCaptionKinds)
        if (SameName(value, CaptionValue(kind))) return kind;
    return CaptionKind::Path;
}

// The line a choice that is not at its default stands as; empty for one that is.
std::string LineOf(const Choices& choices, std::size_t i) {
    if (i == kCaption)
        return choices.Caption == CaptionKind::Path ? std::string()
                                                    : std::string(kCaptionName) + "=" + CaptionValue(choices.Caption);
    return choices.*kChoices[i].Field ? std::string(kChoices[i].Name) + "=True" : std::string();
}

}  // namespace

const char* CaptionValue(CaptionKind kind) {
    switch (kind) {
    case CaptionKind::Path: return "Path";
    case CaptionKind::Name: return "Name";
    case CaptionKind::NameAndDate: return "NameAndDate";
    case CaptionKind::None: return "None";
    }
    return "Path";
}

bool Choices::operator==(const Choices& o) const {
    for (const Entry& e : kChoices)
        if (this->*e.Field != o.*e.Field) return false;
    return Caption == o.Caption;
}

Choices ReadChoices(const std::vector<std::string>& lines) {
    Choices choices;
    for (const std::string& line : lines) {
        std::string_view value;
        const auto i = ChoiceOf(line, value);
        if (!i) continue;
        if (*i == kCaption)
            choices.Caption = CaptionOf(value);
        else
            choices.*kChoices[*i].Field = FlagValue(value) == Flag::On;
    }
    return choices;
}

std::vector<std::string> WriteChoices(const Choices& choices, const std::vector<std::string>& lines) {
    // A choice the lines already give as it is now keeps its lines as they stand ("PNG=yes",
    // " fade = 1 "); only a changed one is written anew.
    const Choices before = ReadChoices(lines);
    auto changed = [&](std::size_t i) {
        return i == kCaption ? choices.Caption != before.Caption
                             : choices.*kChoices[i].Field != before.*kChoices[i].Field;
    };
    std::vector<std::string> out;
    out.reserve(lines.size() + kCaption + 1);
    bool written[kCaption + 1] = {};
    for (const std::string& line : lines) {
        std::string_view value;
        const auto i = ChoiceOf(line, value);
        if (!i || !changed(*i)) {
            out.push_back(line);
        } else if (!written[*i]) {
            std::string own = LineOf(choices, *i);
            if (!own.empty()) out.push_back(std::move(own));
            written[*i] = true;
        }
    }
    for (std::size_t i = 0; i <= kCaption; ++i) {
        if (!changed(i) || written[i]) continue;
        std::string own = LineOf(choices, i);
        if (!own.empty()) out.push_back(std::move(own));
    }
    return out;
}

std::string PicturePatterns(const std::string& base, const Choices& choices) {
    std::string patterns = base;
    if (choices.Png) patterns += ";*.png";
    if (choices.WebP) patterns += ";*.webp";
    if (choices.Heic) patterns += ";*.heic;*.heif;*.hif";
    if (choices.Avif) patterns += ";*.avif";
    return patterns;
}

}  // namespace settings
