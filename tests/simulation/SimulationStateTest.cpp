// SPDX-License-Identifier: MIT
#include "simulation/SimulationState.h"

#include <gtest/gtest.h>

// The start values of the members show only through a failed start-up, which leaves the
// process output at 0: the window's start-up test checks that.
TEST(SimulationState, ResetZeroesTheBuffersAndKeepsTheProcessOutput) {
    SimulationState state;
    state.StepCount = 3;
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
