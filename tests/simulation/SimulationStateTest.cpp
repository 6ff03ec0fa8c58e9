// SPDX-License-Identifier: MIT
#include "simulation/SimulationState.h"

#include <gtest/gtest.h>

TEST(SimulationState, StartsAtZeroAndResetZeroesTheBuffersOnly) {
    SimulationState state;
    EXPECT_EQ(state.StepCount, 0);
    EXPECT_EQ(state.ProcessOutput, 0.0);
    for (int k = 0; k < kTraceCapacity; ++k) {
        EXPECT_EQ(state.PidTrace[k], 0.0);
    }

    state.PidTrace.fill(1.0);
    state.ErrorTrace.fill(2.0);
    state.OutputTrace.fill(3.0);
    state.ProcessOutput = 6.5;
    state.Reset();
    EXPECT_EQ(state.StepCount, 100);
    EXPECT_EQ(state.PidTrace, TraceBuffer{});
    EXPECT_EQ(state.ErrorTrace, TraceBuffer{});
    EXPECT_EQ(state.OutputTrace, TraceBuffer{});
    EXPECT_EQ(state.ProcessOutput, 6.5);
}
