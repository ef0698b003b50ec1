// The options window of Lumora: edits the settings of the show (mode, directories, picture
// list, songs, picture types, duration), previews pictures and test-plays songs.
#pragma once

#include "options/OptionsHost.h"
#include "toolkit/Form.h"
#include "toolkit/Machine.h"

namespace options {

class Options : public toolkit::Form {
public:
    Options(OptionsHost& host, toolkit::Machine& machine);

private:
    OptionsHost& host_;
    toolkit::Machine& machine_;
};

}  // namespace options
