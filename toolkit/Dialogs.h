// The modal dialogs a window may show: a message box with an OK button only, a question
// with Yes and No, and an input box. Each returns only when the user has closed it; the
// handler that asked waits.
#pragma once

#include <optional>
#include <string>

namespace toolkit {

class Form;

// The icon of a message box: none; the sign of a notice that is no failure; the warning
// sign of something that failed or was refused; the error sign of a failure that ends
// the program.
enum class MessageIcon { None, Information, Warning, Error };

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // A message box over owner (null: no owner) with the text, the title, the icon and OK.
    virtual void ShowMessage(const Form* owner, const std::string& text, const std::string& title,
                             MessageIcon icon) = 0;
    // A message box over owner with the text, the title, Yes and No, No the default: true
    // when the user chose Yes.
    virtual bool AskYesNo(const Form* owner, const std::string& text, const std::string& title) = 0;
    // An input box with a prompt, a title and an empty field, at the system's default place,
    // in the owner's font.
    // The text typed when the user chose OK; nothing when the user cancelled.
    virtual std::optional<std::string> InputBox(const Form* owner, const std::string& prompt,
                                                const std::string& title) = 0;
};

}  // namespace toolkit
