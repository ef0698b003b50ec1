// Dialogs for the native tests: message boxes are logged, and questions and input boxes
// answer from a script (No; nothing: the user cancelled), each logged with its title.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/Dialogs.h"

struct FakeDialogs : toolkit::Dialogs {
    std::vector<std::string> messages;        // "title|text"
    std::vector<toolkit::MessageIcon> icons;  // the icon of each message
    std::vector<std::string> inputs;          // "title|prompt"
    std::deque<std::optional<std::string>> answers;
    std::vector<std::string> questions;  // "title|text"
    std::deque<bool> yesNo;              // the answers to the questions, Yes = true

    void ShowMessage(const toolkit::Form*, const std::string& text, const std::string& title,
                     toolkit::MessageIcon icon) override {
        messages.push_back(title + "|" + text);
        icons.push_back(icon);
    }
    bool AskYesNo(const toolkit::Form*, const std::string& text, const std::string& title) override {
        questions.push_back(title + "|" + text);
        if (yesNo.empty()) return false;
        const bool yes = yesNo.front();
        yesNo.pop_front();
        return yes;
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
