// SPDX-License-Identifier: MIT
// The engine's face in JavaScript: the page and its workers create WebExplorer objects.
#include "web/engine/WebExplorer.h"

#include <emscripten/bind.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Numbers copied out of the module's memory into a Float64Array of their own.
emscripten::val NumberArray(const std::vector<double>& values) {
    emscripten::val array = emscripten::val::global("Float64Array").new_(values.size());
    array.call<void>("set",
                     emscripten::val(emscripten::typed_memory_view(values.size(), values.data())));
    return array;
}

// The map's values handed over as a Float64Array of their own, copied out of the module's memory
// (which a later call may move), so that a worker can transfer it to the page without a copy.
emscripten::val MapValues(const WebExplorer& explorer, const WebMapSide& across,
                          const WebMapSide& up, const std::string& metric, double begin,
                          double end) {
    return NumberArray(explorer.MapValues(across, up, metric, begin, end));
}

emscripten::val OptionalArray(const std::optional<std::vector<double>>& values) {
    return values ? NumberArray(*values) : emscripten::val::null();
}

// The chart's curves as Float64Arrays of time and value pairs: no text between the engine and
// the chart, however long the run.
emscripten::val Curves(const WebExplorer& explorer, double from, double to, double columns) {
    const WebCurves curves = explorer.Curves({from, to, columns});
    emscripten::val series = emscripten::val::array();
    for (const auto& points : curves.Series) {
        series.call<void>("push", OptionalArray(points));
    }
    emscripten::val pins = emscripten::val::array();
    for (const WebPinCurves& pin : curves.Pins) {
        emscripten::val both = emscripten::val::object();
        both.set("output", NumberArray(pin.Output));
        both.set("regulator", OptionalArray(pin.Regulator));
        pins.call<void>("push", both);
    }
    emscripten::val result = emscripten::val::object();
    result.set("series", series);
    result.set("setpoint", NumberArray(curves.Setpoint));
    result.set("measured", OptionalArray(curves.Measured));
    result.set("pins", pins);
    return result;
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
        .function("curves", &Curves)
        .function("shownValue", &WebExplorer::ShownValue)
        .function("numberText", &WebExplorer::NumberText)
        .function("axisTicks", &WebExplorer::AxisTicks)
        .function("runLines", &WebExplorer::RunLines)
        .function("mapPlan", &WebExplorer::MapPlan)
        .function("mapTicks", &WebExplorer::MapTicks)
        .function("mapValues", &MapValues)
        .function("mapLines", &WebExplorer::MapLines);
}
