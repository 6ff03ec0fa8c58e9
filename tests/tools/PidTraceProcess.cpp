// SPDX-License-Identifier: MIT
#include "tests/tools/PidTraceProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

// Starts pid-trace as a child of the test process, steers where its standard output and error go,
// and gathers what it wrote and how it ended. The runs record their redirections as spawn file
// actions, hand them to Spawn, close their own copy of a pipe's write end, and then read and reap
// the child. A pipe has to be read or closed before the wait, since a child blocked on a full pipe
// would not exit; files are read back after it, when they are complete. TempDir holds those files
// and removes them when the run returns.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct TempDir {
    TempDir() { EXPECT_NE(mkdtemp(path), nullptr); }
    ~TempDir() {
        // rmdir removes only an empty directory, so the files go first; for a file that the run
        // never made, the remove just fails, which does not matter.
        std::remove(File("out").c_str());
        std::remove(File("err").c_str());
        rmdir(path);
    }
    std::string File(const char* name) const { return std::string(path) + "/" + name; }
    char path[32] = "/tmp/pid-trace-test-XXXXXX";
};

pid_t Spawn(const std::vector<std::string>& args, const std::string& locale,
            posix_spawn_file_actions_t& actions) {
    std::vector<std::string> argStrings = {PID_TRACE_PATH};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argStrings) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    std::string lcAll = "LC_ALL=" + locale;
    // The checks read the heat maps' texts in English, whatever the locale of the numbers.
    std::string language = "LANGUAGE=en";
    std::vector<char*> envp = {lcAll.data(), language.data(), nullptr};
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, PID_TRACE_PATH, &actions, nullptr, argv.data(), envp.data()), 0);
    return pid;
}

// Reaps the child and tells the two endings apart: exit 1 gives Status 1 and Signal 0, a kill by
// SIGINT gives Status -1 and Signal 2.
void Wait(pid_t pid, TraceOutcome& outcome) {
    int status = 0;
    waitpid(pid, &status, 0);
    outcome.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.Signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

// The limit and the ignored SIGXFSZ pass to the new process; this one gets its own back.
class FileSizeLimit {
public:
    explicit FileSizeLimit(std::uint64_t bytes) : active_(bytes > 0) {
        if (active_) {
            getrlimit(RLIMIT_FSIZE, &previous_);
            // Only the soft limit drops and the hard one stays, because an unprivileged process
            // could not raise a lowered hard limit again in the destructor.
            const rlimit limit{bytes, previous_.rlim_max};
            EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
            struct sigaction ignore {};
            ignore.sa_handler = SIG_IGN;
            sigaction(SIGXFSZ, &ignore, &previousAction_);
        }
    }
    ~FileSizeLimit() {
        // Without a limit previous_ is still all zero, and restoring it would keep the test
        // process from writing files.
        if (active_) {
            setrlimit(RLIMIT_FSIZE, &previous_);
            sigaction(SIGXFSZ, &previousAction_, nullptr);
        }
    }

private:
    bool active_;
    rlimit previous_{};
    struct sigaction previousAction_ {};
};

} // namespace

TraceOutcome RunPidTrace(const TraceProcess& process) {
    TempDir dir;
    const std::string outPath = dir.File("out"), errPath = dir.File("err");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int pipeEnds[2] = {-1, -1};
    switch (process.Stdout) {
    case TraceProcess::Output::File:
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT, 0600);
        break;
    case TraceProcess::Output::DevFull:
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0);
        break;
    case TraceProcess::Output::Closed:
        posix_spawn_file_actions_addclose(&actions, 1);
        break;
    case TraceProcess::Output::PipeReadOnce:
        EXPECT_EQ(pipe(pipeEnds), 0);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
        // The child must not keep a read end: once the parent closes its own, no reader is left
        // and the child's next write meets a broken pipe.
        posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
        break;
    case TraceProcess::Output::Terminal:
        EXPECT_TRUE(process.StderrIsTerminal);
        break;
    }
    int terminal = -1;
    if (process.StderrIsTerminal) {
        terminal = posix_openpt(O_RDWR | O_NOCTTY);
        EXPECT_GE(terminal, 0);
        grantpt(terminal);
        unlockpt(terminal);
        const std::string follower = ptsname(terminal);
        const int side = open(follower.c_str(), O_RDWR | O_NOCTTY);
        termios raw{};
        tcgetattr(side, &raw);
        // Raw mode turns off output processing, which would otherwise turn '\n' into "\r\n" in the
        // captured text. The settings outlast close(side) because the other end stays open.
        cfmakeraw(&raw);
        tcsetattr(side, TCSANOW, &raw);
        close(side);
        posix_spawn_file_actions_addopen(&actions, 2, follower.c_str(), O_RDWR | O_NOCTTY, 0);
        if (process.Stdout == TraceProcess::Output::Terminal) {
            // File actions run in the order they were added, so descriptor 2 is already the
            // terminal when it is copied. What the child writes to standard output then ends up in
            // outcome.Err, and Out stays empty.
            posix_spawn_file_actions_adddup2(&actions, 2, 1);
        }
    } else {
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT, 0600);
    }

    // An ignored signal stays ignored in the new process.
    struct sigaction previous {};
    if (process.IgnoreSigpipe) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGPIPE, &ignore, &previous);
    }
    // The limit lives only inside this lambda: the child inherits it at the spawn, and the test
    // process has its own back before it goes on.
    const pid_t pid = [&] {
        const FileSizeLimit limit(process.FileSizeLimit);
        return Spawn(process.Args, process.Locale, actions);
    }();
    if (process.IgnoreSigpipe) {
        sigaction(SIGPIPE, &previous, nullptr);
    }
    posix_spawn_file_actions_destroy(&actions);

    TraceOutcome outcome;
    if (process.Stdout == TraceProcess::Output::PipeReadOnce) {
        close(pipeEnds[1]);
        char buffer[4096];
        // One read takes at most 4096 bytes, and closing the pipe before the wait lets a child
        // with more to write fail instead of blocking for good.
        const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
        outcome.Out.assign(buffer, got > 0 ? static_cast<std::size_t>(got) : 0);
        close(pipeEnds[0]);
    }
    Wait(pid, outcome);
    if (process.Stdout == TraceProcess::Output::File) {
        outcome.Out = ReadFile(outPath);
    }
    if (terminal >= 0) {
        // The child has ended by now; a non-blocking read makes the loop stop at an empty terminal
        // instead of waiting for more.
        fcntl(terminal, F_SETFL, O_NONBLOCK);
        char buffer[4096];
        for (ssize_t got; (got = read(terminal, buffer, sizeof buffer)) > 0;) {
            outcome.Err.append(buffer, static_cast<std::size_t>(got));
        }
        close(terminal);
    } else {
        outcome.Err = ReadFile(errPath);
    }
    return outcome;
}

namespace {

// Reads what the pipe holds into `out`, waiting at most until `deadline`; false at its end or
// at the deadline.
bool ReadSome(int pipe, std::string& out, std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd waiting{pipe, POLLIN, 0};
    // The cast drops fractions, so with 0.9 ms left the count is 0 and the wait is over. The count
    // is tested before poll, to which a negative timeout means no limit.
    if (left.count() <= 0 || poll(&waiting, 1, static_cast<int>(left.count())) <= 0) {
        return false;
    }
    char buffer[65536];
    const ssize_t got = read(pipe, buffer, sizeof buffer);
    if (got <= 0) {
        return false;
    }
    out.append(buffer, static_cast<std::size_t>(got));
    return true;
}

} // namespace

// The output goes through a pipe that is read only until the lines are there: pid-trace can
// write no further than the pipe holds while the signal is sent, so the test waits for the same
// thing however fast the machine, and never re-reads what it already has.
TraceOutcome RunAndSignal(const std::vector<std::string>& args, SignalAt at,
                          std::chrono::duration<double>* ended) {
    TempDir dir;
    const std::string errPath = dir.File("err");
    int pipeEnds[2] = {-1, -1};
    EXPECT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT, 0600);
    const pid_t pid = Spawn(args, "C.UTF-8", actions);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);

    TraceOutcome outcome;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (std::size_t lines = 0; lines < static_cast<std::size_t>(at.Lines);) {
        const std::size_t counted = outcome.Out.size();
        if (!ReadSome(pipeEnds[0], outcome.Out, deadline)) {
            break;
        }
        // Only the newly read bytes are counted, so a line split over two reads counts once, when
        // its '\n' arrives.
        lines += static_cast<std::size_t>(std::count(
            outcome.Out.begin() + static_cast<std::ptrdiff_t>(counted), outcome.Out.end(), '\n'));
    }
    std::this_thread::sleep_for(at.Delay);
    const auto signalled = std::chrono::steady_clock::now();
    // The child has not been reaped yet, so its pid still belongs to it even if it has already
    // ended.
    kill(pid, at.Signal);
    // A child blocked on the full pipe can go on only while this loop empties it. All rounds share
    // one limit, 60 s after the signal.
    while (ReadSome(pipeEnds[0], outcome.Out, signalled + std::chrono::seconds(60))) {
    }
    close(pipeEnds[0]);
    Wait(pid, outcome);
    if (ended != nullptr) {
        *ended = std::chrono::steady_clock::now() - signalled;
    }
    outcome.Err = ReadFile(errPath);
    return outcome;
}

TraceOutcome RunAndInterrupt(const std::vector<std::string>& args, int lines) {
    return RunAndSignal(args, {lines, SIGINT, std::chrono::milliseconds(0)});
}

namespace {

// The process's resident memory now, in KiB; 0 once it is gone.
long ResidentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) {
            // Six characters skip "VmRSS:"; strtol then passes over the blanks and stops at the
            // unit, so "VmRSS:  5120 kB" gives 5120.
            return std::strtol(line.c_str() + 6, nullptr, 10);
        }
    }
    return 0;
}

} // namespace

StalledReader RunWithStalledReader(const std::vector<std::string>& args, long growthKb) {
    TempDir dir;
    const std::string errPath = dir.File("err");
    int pipeEnds[2] = {-1, -1};
    EXPECT_EQ(pipe(pipeEnds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT, 0600);
    const pid_t pid = Spawn(args, "C.UTF-8", actions);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);

    StalledReader stalled;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // A full pipe holds less than its size when writes end inside a page (the kernel fills a page
    // slot by slot and merges a later write only where it fits whole), so half of it is the
    // sign that the writer has met it. pid-trace may enlarge the pipe after it starts.
    for (int queued = 0; std::chrono::steady_clock::now() < deadline;) {
        ioctl(pipeEnds[0], FIONREAD, &queued);
        if (queued >= fcntl(pipeEnds[0], F_GETPIPE_SZ) / 2) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    stalled.FullPipeKb = stalled.MostWhileWaitingKb = ResidentKb(pid);
    while (stalled.MostWhileWaitingKb < stalled.FullPipeKb + growthKb &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Resident memory can shrink, and reads as 0 once the child is gone, so the maximum keeps
        // the highest sample.
        stalled.MostWhileWaitingKb = std::max(stalled.MostWhileWaitingKb, ResidentKb(pid));
    }
    char buffer[65536];
    for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        stalled.Outcome.Out.append(buffer, static_cast<std::size_t>(got));
    }
    close(pipeEnds[0]);
    int status = 0;
    rusage usage{};
    // wait4 reports the usage of this child alone, which getrusage for all children would mix with
    // earlier runs; ru_maxrss is in KiB on Linux.
    wait4(pid, &status, 0, &usage);
    stalled.Outcome.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    stalled.Outcome.Err = ReadFile(errPath);
    stalled.PeakKb = usage.ru_maxrss;
    return stalled;
}

// A newline at the end adds no empty line: "a\n\nb\n" gives "a", "" and "b", and empty text gives
// no lines.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// An empty column between two tabs is kept, but one after the last tab is dropped: "1\t\t2" gives
// three columns, "1\t" only one.
std::vector<std::string> Columns(const std::string& line) {
    std::vector<std::string> columns;
    std::stringstream in(line);
    for (std::string column; std::getline(in, column, '\t');) {
        columns.push_back(column);
    }
    return columns;
}
