// Dialogs for the native tests: message boxes are logged, and input boxes answer from a
// script (nothing: the user cancelled), each logged with its prompt and title.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/Dialogs.h"

struct FakeDialogs : toolkit::Dialogs {
    std::vector<std::string> messages;  // "title|text"
    std::vector<std::string> inputs;    // "title|prompt"
    std::deque<std::optional<std::string>> answers;

    void ShowMessage(const toolkit::Form*, const std::string& text, const std::string& title) override {
        messages.push_back(title + "|" + text);
    }
    std::optional<std::string> InputBox(const toolkit::Form*, const std::string& prompt,
                                        const std::string& title) override {
        inputs.push_back(title + "|" + prompt);
        if (answers.empty()) return std::nullopt;
        std::optional<std::string> a = answers.front();
        answers.pop_front();
        return a;
    }
};
