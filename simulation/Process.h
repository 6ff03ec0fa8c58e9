// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

// The processes a run can close its loop around: the exercise's sine and four linear ones, each
// continuous process discretised with a zero-order hold at the step time T = 1/10 s.
enum class ProcessKind { Sine, Lag1, Lag2, Fopdt, Integrator };

// The parameters of the linear processes, in the order the help lists them.
enum class ProcessParameter { Gain, TimeConstant, Damping, NaturalFrequency, DeadTime };

inline constexpr std::size_t kProcessParameterCount = 5;

// A process with its parameters as stored doubles. Only the parameters its kind uses matter.
struct ProcessSettings {
    ProcessKind Kind = ProcessKind::Sine;
    double Gain = 1.0;
    double TimeConstant = 1.0;
    double Damping = 1.0;
    double NaturalFrequency = 1.0;
    double DeadTime = 0.0; // seconds, a whole number of steps
    // The dead time in steps, DeadTime / T.
    int DelaySteps = 0;

    friend bool operator==(const ProcessSettings&, const ProcessSettings&) = default;
};

// One row of the table of processes that --help and the README print: the process's name as the
// Process field takes it, its transfer function, the difference equation a run evaluates (y_k the
// output after step k, y_0 the output the run starts from, v_k = u_k + d_k the input of step
// k + 1), its coefficients, and the parameters it uses.
struct ProcessDescription {
    ProcessKind Kind;
    std::string_view Name;
    std::string_view Transfer;
    std::string_view Equation;
    std::string_view Coefficients;
    std::array<bool, kProcessParameterCount> Uses;
};

// Entry n describes the process whose ProcessKind value is n.
inline constexpr std::array<ProcessDescription, 5> kProcesses{{
    {ProcessKind::Sine,
     "sine",
     "the exercise's process, without memory",
     "y_(k+1) = 10 sin((k + 1 - v_k) / 40)",
     "-",
     {false, false, false, false, false}},
    {ProcessKind::Lag1,
     "lag1",
     "K / (tau s + 1)",
     "y_(k+1) = a y_k + b v_k",
     "a = exp(-T / tau), b = K (1 - a)",
     {true, true, false, false, false}},
    {ProcessKind::Lag2,
     "lag2",
     "K wn^2 / (s^2 + 2 zeta wn s + wn^2)",
     "y_(k+1) = ((c1 y_k - c2 y_(k-1)) + b1 v_k) + b2 v_(k-1)",
     "c1 = p1 + p2, c2 = p1 p2 = exp(-2 zeta wn T) with p1, p2 the poles exp(s1 T), exp(s2 T); "
     "b1 = K h(T), h the step response of unit gain; b2 = K (1 - c1 + c2) - b1",
     {true, false, true, true, false}},
    {ProcessKind::Fopdt,
     "fopdt",
     "K exp(-L s) / (tau s + 1)",
     "y_(k+1) = a y_k + b v_(k-n)",
     "a = exp(-T / tau), b = K (1 - a), n = L / T",
     {true, true, false, false, true}},
    {ProcessKind::Integrator,
     "integrator",
     "K / (s (tau s + 1))",
     "y_(k+1) = ((c1 y_k - a y_(k-1)) + b1 v_k) + b2 v_(k-1)",
     "a = exp(-T / tau), c1 = 1 + a, b1 = K (T - tau (1 - a)), b2 = K (tau (1 - a) - a T)",
     {true, true, false, false, false}},
}};

constexpr bool EveryProcessAtItsIndex() {
    for (std::size_t index = 0; index < kProcesses.size(); ++index) {
        if (static_cast<std::size_t>(kProcesses[index].Kind) != index) {
            return false;
        }
    }
    return kProcesses.size() == static_cast<std::size_t>(ProcessKind::Integrator) + 1;
}
static_assert(EveryProcessAtItsIndex(), "kProcesses lists each process once, in ProcessKind order");

constexpr const ProcessDescription& DescriptionOf(ProcessKind kind) {
    return kProcesses[static_cast<std::size_t>(kind)];
}

constexpr bool Uses(ProcessKind kind, ProcessParameter parameter) {
    return DescriptionOf(kind).Uses[static_cast<std::size_t>(parameter)];
}
