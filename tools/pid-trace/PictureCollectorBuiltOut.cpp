// SPDX-License-Identifier: MIT
// The picture collector of a build without pictures, which refuses --plot: it draws nothing.
#include "tools/pid-trace/PictureCollector.h"

// Gives callers the same interface with an empty drawing: Open hands out a collector and leaves
// the problem text untouched, both chart getters return null, and Finish reports Done, so the code
// around the runs needs no case of its own for such a build.
struct PictureCollector::Drawing {};

std::unique_ptr<PictureCollector> PictureCollector::Open(const TraceOptions&, const SweepGrid&,
                                                         std::string&) {
    return std::unique_ptr<PictureCollector>(new PictureCollector(nullptr));
}

PictureCollector::PictureCollector(std::unique_ptr<Drawing> drawing)
    : drawing_(std::move(drawing)) {}

PictureCollector::~PictureCollector() = default;

ChartFeed* PictureCollector::Chart() {
    return nullptr;
}

StepObserver* PictureCollector::ChartSteps() {
    return nullptr;
}

void PictureCollector::See(std::uint64_t, const RunMetrics&) {}

void PictureCollector::MarkTuned(const InputTexts&, const RunMetrics&) {}

PictureEnd PictureCollector::Finish(ErrorStream&) {
    return PictureEnd::Done;
}
