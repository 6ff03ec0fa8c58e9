// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

// Runs pid-trace as a separate process, nothing through a shell.
struct TraceProcess {
    enum class Output { File, DevFull, Closed, PipeReadOnce };

    std::vector<std::string> Args;
    std::string Locale = "C.UTF-8";
    Output Stdout = Output::File;
    bool IgnoreSigpipe = false;
    bool StderrIsTerminal = false;
};

struct TraceOutcome {
    int Status = -1; // exit status, or -1 when killed by a signal
    std::string Out;
    std::string Err;
};

TraceOutcome RunPidTrace(const TraceProcess& process);

// Starts a sweep writing to a file, interrupts it with SIGINT once it has written `lines` lines.
TraceOutcome RunAndInterrupt(const std::vector<std::string>& args, int lines);

std::vector<std::string> SplitLines(const std::string& text);
// The tab-separated columns of one output line.
std::vector<std::string> Columns(const std::string& line);
