// What tests watch or replace in the system calls: the media commands as they return,
// the display-mode records before they are acted on, and single resources of the
// program. Unlike a run's state they belong to the test process, not to one run: a test
// sets a hook before it starts a program and takes it back after it ended.
#pragma once

#include "win/DisplaySettings.h"
#include "win/Mci.h"
#include "win/Resources.h"

#include <list>
#include <string>

namespace win {

struct ResourceOverride {
    std::string type, name;
    Resource resource; // its type and name point into the strings above
};

struct TestHooks {
    MciObserver mciObserver;
    DisplayChangeWatcher displayChangeWatcher;
    // A list: entries never move, so the names handed out stay valid.
    std::list<ResourceOverride> resourceOverrides;

    // The test process's hooks; the program itself sets none.
    static TestHooks& installed() { return installed_; }

  private:
    static TestHooks installed_;
};

inline TestHooks TestHooks::installed_;

} // namespace win
