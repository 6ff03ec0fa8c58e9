// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <string>

// The signals pid-trace answers. SIGINT asks the runs to stop, and pid-trace ends with 130 once
// they have; SIGTERM, SIGHUP and SIGPIPE end it as they would any program, but remove the
// picture file being written first; each of those three stays ignored when it was at start.
void CatchSignals();

// True once SIGINT arrived.
const std::atomic<bool>& InterruptRequested();

// The file a signal that ends the program removes; an empty path forgets it.
void RemoveOnSignal(const std::string& path);

// While one lives, SIGINT ends the program at once (removing the file, saying "interrupted" and
// exiting with 130): a picture is drawn in one piece that cannot look at the flag. A SIGINT that
// came before it ends the program as it is made.
class EndAtInterrupt {
public:
    EndAtInterrupt();
    ~EndAtInterrupt();
    EndAtInterrupt(const EndAtInterrupt&) = delete;
    EndAtInterrupt& operator=(const EndAtInterrupt&) = delete;
};
