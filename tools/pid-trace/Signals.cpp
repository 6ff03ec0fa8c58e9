// SPDX-License-Identifier: MIT
#include "tools/pid-trace/Signals.h"

#include <array>
#include <climits>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace {

std::atomic<bool> interrupted = false;
std::atomic<bool> endAtOnce = false;
// The path lives in a fixed buffer, as a signal handler may not allocate; `pendingSet` tells
// the handler when the buffer holds a whole path.
std::array<char, PATH_MAX + 1> pendingPath{};
std::atomic<bool> pendingSet = false;

constexpr std::string_view kInterrupted = "pid-trace: interrupted\n";

void RemovePending() {
    if (pendingSet) {
        unlink(pendingPath.data());
    }
}

extern "C" void OnInterrupt(int) {
    if (endAtOnce) {
        RemovePending();
        [[maybe_unused]] const ssize_t written =
            write(STDERR_FILENO, kInterrupted.data(), kInterrupted.size());
        _exit(130);
    }
    interrupted = true;
}

// The default action was restored on entry (SA_RESETHAND); the signal raised again is delivered
// when the handler returns and ends the program as it would have.
extern "C" void OnEnding(int signal) {
    RemovePending();
    raise(signal);
}

void Catch(int signal, void (*handler)(int), int flags) {
    struct sigaction previous {};
    sigaction(signal, nullptr, &previous);
    if (previous.sa_handler == SIG_IGN && signal != SIGINT) {
        return;
    }
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

} // namespace

void CatchSignals() {
    Catch(SIGINT, OnInterrupt, 0);
    for (const int signal : {SIGTERM, SIGHUP, SIGPIPE}) {
        Catch(signal, OnEnding, SA_RESETHAND);
    }
}

const std::atomic<bool>& InterruptRequested() {
    return interrupted;
}

void RemoveOnSignal(const std::string& path) {
    pendingSet = false;
    if (!path.empty() && path.size() < pendingPath.size()) {
        std::memcpy(pendingPath.data(), path.c_str(), path.size() + 1);
        pendingSet = true;
    }
}

EndAtInterrupt::EndAtInterrupt() {
    endAtOnce = true;
    if (interrupted) {
        raise(SIGINT);
    }
}

EndAtInterrupt::~EndAtInterrupt() {
    endAtOnce = false;
}
