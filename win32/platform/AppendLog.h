// A log file that lines are only ever appended to, each in one write of its own with no
// buffer: a line is in the file once written, so a log survives the program being killed,
// and the lines of two writers never interleave. Others may read, append to or remove
// the file while it is open. The programs' opt-in logs are named by environment variables.
#pragma once

#include <memory>
#include <string>

#include "toolkit/Machine.h"

namespace win32 {

class AppendLog : public toolkit::DiagnosticLog {
public:
    // Opens the file at path (a Windows path in UTF-8), created when missing; see Ok().
    explicit AppendLog(const std::string& path);
    // The log the environment variable names; null when the variable is unset or empty,
    // or its file cannot be opened.
    static std::unique_ptr<AppendLog> FromEnvironment(const char* variable);
    ~AppendLog() override;
    AppendLog(const AppendLog&) = delete;
    AppendLog& operator=(const AppendLog&) = delete;

    // False when the file could not be opened: lines then go nowhere.
    bool Ok() const;
    // Appends text and a line end (CR LF).
    void WriteLine(const std::string& text) override;

private:
    struct File;
    std::unique_ptr<File> file_;
};

// The environment variable's value in UTF-8, of any length; empty when it is unset.
std::string EnvironmentValue(const char* variable);

}  // namespace win32
