// What the options window asks of the start-up code that owns it: the directory holding
// the program (where the settings file lives) and the one the process was started in.
#pragma once

#include <string>

namespace options {

class OptionsHost {
public:
    virtual std::string ProgramDirectory() = 0;
    virtual std::string StartDirectory() = 0;

protected:
    ~OptionsHost() = default;
};

}  // namespace options
