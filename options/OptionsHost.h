// What the options window asks of the start-up code that owns it: the settings file's
// path and the directory the process was started in.
#pragma once

#include <string>

namespace options {

class OptionsHost {
public:
    // Empty when there is no place for it: nothing is read, and saving fails.
    virtual std::string SettingsPath() = 0;
    virtual std::string StartDirectory() = 0;

protected:
    ~OptionsHost() = default;
};

}  // namespace options
