// The toolkit's folder lister on Windows: each listing reads its folder in one pass on a
// thread of its own and hands what it found to the window thread in parts, by posted
// calls, no more often than the window thread takes them in. Create, use and destroy it
// on the window thread.
#pragma once

#include <memory>
#include <string>

#include "toolkit/FolderLister.h"

namespace win32 {

// The environment variable that names the event a lister waits for (see the constructor).
constexpr const char* ListingGateVariable = "LUMORA_LISTING_GATE";

class WinFolderLister : public toolkit::FolderLister {
public:
    // gateEvent: the name of an event; when one of that name exists, every listing waits
    // until it is set before reading its folder, so that a test can hold the lists. Empty:
    // no waiting.
    explicit WinFolderLister(const std::string& gateEvent = "");
    // Listings still running are abandoned; their threads end by themselves.
    ~WinFolderLister() override;
    WinFolderLister(const WinFolderLister&) = delete;
    WinFolderLister& operator=(const WinFolderLister&) = delete;

    std::unique_ptr<Job> List(const std::string& dir, Receive receive) override;

    // The gate's name from ListingGateVariable; empty when it is not set.
    static std::string GateFromEnvironment();

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace win32
