// The toolkit's modal dialogs on Windows: MessageBoxW for messages and questions, and an
// input box made from a dialog template built in memory, in the owner's font at its DPI.
#pragma once

#include "toolkit/Dialogs.h"

namespace win32 {

class WinDialogs : public toolkit::Dialogs {
public:
    void ShowMessage(const toolkit::Form* owner, const std::string& text, const std::string& title,
                     toolkit::MessageIcon icon) override;
    bool AskYesNo(const toolkit::Form* owner, const std::string& text, const std::string& title) override;
    std::optional<std::string> InputBox(const toolkit::Form* owner, const std::string& prompt,
                                        const std::string& title) override;
};

}  // namespace win32
