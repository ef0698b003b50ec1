// A named pipe a test holds: a reader that opens it by its path (as a picture) gets what
// the test writes and then waits, without an end, until the test lets go. The slow file
// a test needs, held in its hand instead of made slow by size.
#pragma once

#include <string>

namespace testsupport {

class HeldPipe {
public:
    // Makes \\.\pipe\lumora-<tag>-<process>-<serial> for one reader at a time.
    explicit HeldPipe(const std::string& tag);
    ~HeldPipe();
    HeldPipe(const HeldPipe&) = delete;
    HeldPipe& operator=(const HeldPipe&) = delete;

    bool Ok() const;
    // The path a reader opens, in UTF-8.
    const std::string& Path() const { return path_; }
    // Waits up to limitMs for a reader to open the pipe.
    bool WaitForReader(int limitMs);
    // Writes bytes to the reader; false when it has gone.
    bool Write(const std::string& bytes);
    // Whether the reader has closed its end (it cancelled its read, or ended).
    bool ReaderGone();
    // Lets the reader go on: it reads the end of the file. Then waits for another reader.
    void Release();

private:
    struct State;
    State* state_;
    std::string path_;
};

}  // namespace testsupport
