// SPDX-License-Identifier: MIT
#pragma once

#include "simulation/ExtendedFloat.h"
#include "simulation/Process.h"
#include "simulation/ProcessCoefficients.h"
#include "simulation/ProcessModel.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// What a run does besides its seven fields: the process it closes its loop around, a load
// disturbance and a setpoint step. The default is the exercise: the sine, neither of the two.
struct Scenario {
    ProcessSettings Process;
    // From step DisturbanceStep on, the process input is v = u + Disturbance, stored.
    double Disturbance = 0.0;
    int DisturbanceStep = 50;
    // From step SetpointStep on (never when it is 0), the error is Setpoint2 - y.
    int SetpointStep = 0;
    double Setpoint2 = 0.0;
    // The regulator sees y + Noise * z, z the standard normal variate of (NoiseSeed, the run,
    // the step); no noise when Noise is 0.
    double Noise = 0.0;
    std::uint64_t NoiseSeed = 1;
    // The run's length in steps: the exercise's 100, or any other of a run beyond the window.
    int Steps = 100;
};

// The setpoint the error of step `step` is taken against.
inline double ActiveSetpoint(const Scenario& scenario, int step, double setpoint) {
    return scenario.SetpointStep > 0 && step >= scenario.SetpointStep ? scenario.Setpoint2
                                                                      : setpoint;
}

// The process of one run, stepped once a step in order: its coefficients, computed once when
// the run starts, and the outputs and inputs its difference equation reads. Before the run the
// process rests: y_(-1) = y_0, the output the run starts from, and every earlier input is 0.
class ProcessRun {
public:
    // `run` is the press of the start button, from 1, that the noise is drawn for.
    ProcessRun(const Scenario& scenario, double startOutput, std::uint64_t run);

    bool IsSine() const { return kind_ == ProcessKind::Sine; }

    // The noise added to the output the error of step `step` is taken from, Noise * z stored;
    // 0 without noise.
    double Noise(int step) const { return noise_ == 0.0 ? 0.0 : DrawNoise(step); }

    // The process input of step `step` for the regulator output u: u itself, or u + d stored
    // from the disturbance's step on; raises EOverflow when that sum does not fit a double.
    double Input(int step, double u) const {
        if (disturbance_ == 0.0 || step < disturbanceStep_) {
            return u;
        }
        return StoreDouble(ExtendedFloat(u) + ExtendedFloat(disturbance_));
    }

    // The output of step `step` for the process input v.
    double Output(int step, double v) {
        if (kind_ == ProcessKind::Sine) {
            return ProcessModel(step, v);
        }
        return LinearOutput(v);
    }

private:
    double LinearOutput(double v);
    double DrawNoise(int step) const;

    ProcessKind kind_;
    double disturbance_;
    int disturbanceStep_;
    double noise_;
    std::uint64_t noiseSeed_;
    std::uint64_t run_;
    bool firstOrder_ = true;
    LinearCoefficients c_;
    double output_;         // y_k
    double previousOutput_; // y_(k-1)
    // The inputs v_(k-n-1) .. v_k, a ring with the newest at newest_.
    std::vector<double> inputs_;
    std::size_t newest_ = 0;
    std::size_t delay_ = 0;
};
