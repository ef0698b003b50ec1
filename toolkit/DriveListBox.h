// A drive list: every drive, shown by letter and volume label ("c: [System]"), the chosen
// one selected. Choosing another drive raises the change event.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "FileSystem.h"
#include "ListBox.h"

namespace toolkit {

class DriveListBox : public ListBox {
public:
    // Starts on the drive of startPath.
    DriveListBox(Form& owner, std::string name, FileSystem& files, const std::string& startPath,
                 Container* parent = nullptr);

    // The chosen drive's root ("C:\"), empty when none.
    std::string Drive() const;
    // Chooses the drive of path; raises the change event when it is another drive.
    bool SetDrive(const std::string& path);
    // Chooses the drive of path without raising anything (a choice taken back).
    void RestoreDrive(const std::string& path);

    // From the binding: the user chose entry index.
    void UserChose(int index);

    std::function<void()> OnChange;

private:
    int IndexOf(const std::string& path) const;

    std::vector<std::string> roots_;
};

}  // namespace toolkit
