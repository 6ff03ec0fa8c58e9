// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

// Runs pid-trace as a separate process, nothing through a shell.
struct TraceProcess {
    // Terminal: the terminal standard error writes to (with StderrIsTerminal), as in a shell.
    enum class Output { File, DevFull, Closed, PipeReadOnce, Terminal };

    std::vector<std::string> Args;
    std::string Locale = "C.UTF-8";
    Output Stdout = Output::File;
    bool IgnoreSigpipe = false;
    bool StderrIsTerminal = false;
    // The largest file the process may write, as RLIMIT_FSIZE with SIGXFSZ ignored: a write
    // beyond it fails with EFBIG as one on a full disk fails. 0 for no limit.
    std::uint64_t FileSizeLimit = 0;
};

struct TraceOutcome {
    int Status = -1; // exit status, or -1 when killed by a signal
    int Signal = 0;  // the signal that killed it
    std::string Out;
    std::string Err;
};

TraceOutcome RunPidTrace(const TraceProcess& process);

// Starts pid-trace writing to a pipe and sends it `signal` once `lines` lines have come and
// `delay` has passed since; then reads the rest. `ended` tells how long it ran on after the
// signal.
struct SignalAt {
    int Lines = 0;
    int Signal = SIGINT;
    std::chrono::milliseconds Delay{0};
};
TraceOutcome RunAndSignal(const std::vector<std::string>& args, SignalAt at,
                          std::chrono::duration<double>* ended = nullptr);

// Interrupts a sweep with SIGINT once it has written `lines` lines.
TraceOutcome RunAndInterrupt(const std::vector<std::string>& args, int lines);

// What a process buffered while its reader waited.
struct StalledReader {
    TraceOutcome Outcome;
    // Resident memory when the pipe was first full, and the most seen while the reader waited
    // (up to `growth` more, or 30 s), in KiB.
    long FullPipeKb = 0;
    long MostWhileWaitingKb = 0;
    long PeakKb = 0; // the peak of the whole run
};

// Starts a sweep writing to a pipe that nobody reads until its resident memory has grown by
// `growthKb` beyond what it was when the pipe filled (or 30 s passed); then reads everything.
StalledReader RunWithStalledReader(const std::vector<std::string>& args, long growthKb);

std::vector<std::string> SplitLines(const std::string& text);
// The tab-separated columns of one output line.
std::vector<std::string> Columns(const std::string& line);
