// SPDX-License-Identifier: MIT
#include "simulation/SimulationState.h"

void SimulationState::Reset() {
    // StepCount must be set first: the loops below take their bound from it.
    StepCount = kTraceCapacity;
    for (TraceBuffer* buffer : {&PidTrace, &ErrorTrace, &OutputTrace}) {
        for (std::int32_t k = 0; k < StepCount; ++k) {
            (*buffer)[k] = 0.0;
        }
    }
}
