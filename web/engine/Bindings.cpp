// SPDX-License-Identifier: MIT
// The engine's face in JavaScript: the page and its workers create WebExplorer objects.
#include "web/engine/WebExplorer.h"

#include <emscripten/bind.h>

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
        .function("mapValues", &WebExplorer::MapValues)
        .function("mapLines", &WebExplorer::MapLines);
}
