// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>

// Milliseconds since the system started, wrapped to 32 bits, advancing in steps of a 64 Hz system
// timer (15.625 ms).
std::uint32_t TickCount();
// The tick count at a given time of the monotonic clock.
std::uint32_t TickCountAt(std::uint64_t nanoseconds);

// Spins, processing every pending event, until the tick count has advanced by at least the given
// number of milliseconds. Events are processed at least once; the wait never sleeps.
void Delay(int milliseconds);

// Replace where Delay reads the tick count and how it processes events; an empty function
// restores TickCount and Application::ProcessMessages.
void SetTickSource(std::function<std::uint32_t()> source);
void SetEventProcessing(std::function<void()> processing);
