// SPDX-License-Identifier: MIT
#include "simulation/RegulatorRun.h"

#include "simulation/RegulatorSteps.h"

namespace {

// A caller's observer, if any.
class OptionalObserver {
public:
    explicit OptionalObserver(StepObserver* observer) : observer_(observer) {}
    void StepCompleted(const StepRecord& record) {
        if (observer_ != nullptr) {
            observer_->StepCompleted(record);
        }
    }

private:
    StepObserver* observer_;
};

} // namespace

void RunRegulator(SimulationState& state, RegulatorHost& host, StepObserver* observer) {
    // The wrapper lets RunRegulatorSteps call StepCompleted after each step without testing for an
    // observer itself; with a null pointer the step records are dropped and the run is otherwise
    // the same.
    OptionalObserver steps(observer);
    RunRegulatorSteps(state, host, steps);
}
