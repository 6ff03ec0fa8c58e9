// SPDX-License-Identifier: MIT
// The engine's face in JavaScript: the page and its workers create WebExplorer objects.
#include "web/engine/WebExplorer.h"

#include <emscripten/bind.h>

#include <string>
#include <vector>

namespace {

// The map's values handed over as a Float64Array of their own, copied out of the module's memory
// (which a later call may move), so that a worker can transfer it to the page without a copy.
emscripten::val MapValues(const WebExplorer& explorer, const WebMapSide& across,
                          const WebMapSide& up, const std::string& metric, double begin,
                          double end) {
    const std::vector<double> values = explorer.MapValues(across, up, metric, begin, end);
    emscripten::val array = emscripten::val::global("Float64Array").new_(values.size());
    array.call<void>("set",
                     emscripten::val(emscripten::typed_memory_view(values.size(), values.data())));
    return array;
}

} // namespace

EMSCRIPTEN_BINDINGS(pid_web_engine) {
    emscripten::value_object<WebMapSide>("WebMapSide")
        .field("field", &WebMapSide::Field)
        .field("fromText", &WebMapSide::FromText)
        .field("toText", &WebMapSide::ToText)
        .field("count", &WebMapSide::Count);
    emscripten::class_<WebExplorer>("WebExplorer")
        .constructor<const std::string&>()
        .function("setText", &WebExplorer::SetText)
        .function("moveSlider", &WebExplorer::MoveSlider)
        .function("setRange", &WebExplorer::SetRange)
        .function("setPresses", &WebExplorer::SetPresses)
        .function("pin", &WebExplorer::Pin)
        .function("unpin", &WebExplorer::Unpin)
        .function("view", &WebExplorer::View)
        .function("numberText", &WebExplorer::NumberText)
        .function("axisTicks", &WebExplorer::AxisTicks)
        .function("runLines", &WebExplorer::RunLines)
        .function("mapPlan", &WebExplorer::MapPlan)
        .function("mapTicks", &WebExplorer::MapTicks)
        .function("mapValues", &MapValues)
        .function("mapLines", &WebExplorer::MapLines);
}
