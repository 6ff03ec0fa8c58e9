// SPDX-License-Identifier: MIT
#include "ui/window/Delay.h"

#include "ui/window/Application.h"

#include <ctime>
#include <utility>

namespace {

// Busy-waits on a coarse millisecond count while keeping events flowing. Delay reads time and
// handles events through two replaceable functions kept at file scope, falling back to the
// monotonic clock, which changes to the wall clock do not move, and to the application's own
// message processing.
constexpr std::uint64_t kNanosecondsPerTimerTick = 15'625'000;

std::function<std::uint32_t()> tickSource;
std::function<void()> eventProcessing;

std::uint32_t ReadTick() {
    return tickSource ? tickSource() : TickCount();
}

void ProcessEvents() {
    if (eventProcessing) {
        eventProcessing();
    } else {
        Application::ProcessMessages();
    }
}

} // namespace

std::uint32_t TickCountAt(std::uint64_t nanoseconds) {
    // Whole timer ticks come first, so the count moves in jumps: 40,000,000 ns is 2 ticks, and 2 *
    // 125 / 8 gives 31 ms.
    const std::uint64_t timerTicks = nanoseconds / kNanosecondsPerTimerTick;
    // 15.625 ms = 125/8 ms per timer tick.
    return static_cast<std::uint32_t>(timerTicks * 125 / 8);
}

std::uint32_t TickCount() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return TickCountAt(static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000u +
                       static_cast<std::uint64_t>(now.tv_nsec));
}

void Delay(int milliseconds) {
    const std::uint32_t start = ReadTick();
    std::uint32_t elapsed = 0;
    // Comparing in 64 bits keeps a large elapsed value positive, and a zero or negative wait ends
    // after one pass.
    do {
        const std::uint32_t now = ReadTick();
        ProcessEvents();
        // Unsigned, so that a wrap of the tick count between start and now does no harm.
        elapsed = static_cast<std::uint32_t>(now - start);
    } while (static_cast<std::int64_t>(elapsed) < static_cast<std::int64_t>(milliseconds));
}

void SetTickSource(std::function<std::uint32_t()> source) {
    tickSource = std::move(source);
}

void SetEventProcessing(std::function<void()> processing) {
    eventProcessing = std::move(processing);
}
