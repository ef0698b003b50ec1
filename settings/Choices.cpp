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
    {"Fade", &Choices::Fade},
};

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
    for (std::size_t i = 0; i < std::size(kChoices); ++i) {
        if (!SameName(name, kChoices[i].Name)) continue;
        value = Trim(line.substr(equals + 1));
        return i;
    }
    return std::nullopt;
}

}  // namespace

bool Choices::operator==(const Choices& o) const {
    for (const Entry& e : kChoices)
        if (this->*e.Field != o.*e.Field) return false;
    return true;
}

Choices ReadChoices(const std::vector<std::string>& lines) {
    Choices choices;
    for (const std::string& line : lines) {
        std::string_view value;
        if (const auto i = ChoiceOf(line, value)) choices.*kChoices[*i].Field = FlagValue(value) == Flag::On;
    }
    return choices;
}

std::vector<std::string> WriteChoices(const Choices& choices, const std::vector<std::string>& lines) {
    // A choice the lines already give as it is now keeps its lines as they stand ("PNG=yes",
    // " fade = 1 "); only a changed one is written anew.
    const Choices before = ReadChoices(lines);
    auto changed = [&](std::size_t i) { return choices.*kChoices[i].Field != before.*kChoices[i].Field; };
    std::vector<std::string> out;
    out.reserve(lines.size() + std::size(kChoices));
    bool written[std::size(kChoices)] = {};
    for (const std::string& line : lines) {
        std::string_view value;
        const auto i = ChoiceOf(line, value);
        if (!i || !changed(*i)) {
            out.push_back(line);
        } else if (choices.*kChoices[*i].Field && !written[*i]) {
            out.push_back(std::string(kChoices[*i].Name) + "=True");
            written[*i] = true;
        }
    }
    for (std::size_t i = 0; i < std::size(kChoices); ++i)
        if (changed(i) && choices.*kChoices[i].Field && !written[i])
            out.push_back(std::string(kChoices[i].Name) + "=True");
    return out;
}

std::string PicturePatterns(const std::string& base, const Choices& choices) {
    std::string patterns = base;
    if (choices.Png) patterns += ";*.png";
    if (choices.WebP) patterns += ";*.webp";
    return patterns;
}

}  // namespace settings
