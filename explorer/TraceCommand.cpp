// SPDX-License-Identifier: MIT
#include "explorer/TraceCommand.h"

#include "text/Utf8.h"

#include <algorithm>

namespace {

// The fields whose texts differ from the start texts, as NAME=TEXT, skipping the swept ones.
void AppendTexts(std::vector<std::string>& arguments, const InputTexts& texts,
                 const std::vector<SweepAxis>& swept) {
    const InputTexts defaults = DefaultInputTexts();
    for (std::size_t slot = 0; slot < kFieldInputCount; ++slot) {
        const auto input = static_cast<FieldInput>(slot);
        // A swept field gets its range from --sweep, so a fixed text for it is left out.
        const bool isSwept = std::any_of(swept.begin(), swept.end(),
                                         [input](const SweepAxis& a) { return a.Input == input; });
        if (!isSwept && texts[slot] != defaults[slot]) {
            arguments.push_back(std::string(InputName(input)) + '=' + texts[slot]);
        }
    }
}

std::vector<std::string> CommonArguments(char32_t separator, std::uint64_t runs) {
    return {"pid-trace", "--separator", EncodeUtf8(separator), "--runs", std::to_string(runs)};
}

// An empty argument fails the test, because unquoted it would vanish from the command line. So
// does each byte outside the listed ASCII characters, including spaces, quotes and the bytes of
// non-ASCII letters.
bool PlainlySafe(const std::string& argument) {
    return !argument.empty() && std::all_of(argument.begin(), argument.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               std::string_view("_-=,.:/+").find(c) != std::string_view::npos;
    });
}

} // namespace

std::vector<std::string> RunTraceArguments(const ExplorerModel& model) {
    std::vector<std::string> arguments =
        CommonArguments(model.Separator(), static_cast<std::uint64_t>(model.Presses()));
    AppendTexts(arguments, model.Inputs(), {});
    return arguments;
}

std::vector<std::string> MapTraceArguments(const ExplorerModel& model, bool gridOnly) {
    const MapComputation* map = model.Map();
    if (map == nullptr) {
        return {};
    }
    // A copy, so that dropping the tune for gridOnly leaves the model's own request as it was.
    MapRequest request = model.MapRequested();
    request.Tune = request.Tune && !gridOnly;
    return MapTraceArguments(model.Separator(), map->Settings().Runs, request, map->Grid());
}

std::vector<std::string> MapTraceArguments(char32_t separator, std::uint64_t runs,
                                           const MapRequest& request, const SweepGrid& grid) {
    std::vector<std::string> arguments = CommonArguments(separator, runs);
    for (const MapAxisRequest* side : {&request.Across, &request.Up}) {
        arguments.push_back("--sweep");
        // Written as NAME=FROM:TO:COUNT, the ends as their texts; from 0 to 10 with 21 points ends
        // in =0:10:21.
        arguments.push_back(std::string(InputName(side->Field)) + '=' + side->FromText + ':' +
                            side->ToText + ':' + std::to_string(side->Count));
    }
    if (request.Tune) {
        arguments.push_back("--tune");
        arguments.push_back(std::string(MetricName(request.Metric)));
    }
    InputTexts base;
    // Point 0 supplies the texts of the fields that are not swept; its swept fields hold just that
    // point's values, and AppendTexts skips them by the grid's axes.
    grid.TextsAt(0, base);
    AppendTexts(arguments, base, grid.Axes());
    return arguments;
}

bool PassableArguments(const std::vector<std::string>& arguments) {
    return std::none_of(arguments.begin(), arguments.end(), [](const std::string& argument) {
        // The search covers the string's full length, so it also finds a NUL in the middle, where
        // a C string would already have ended.
        return argument.find('\0') != std::string::npos;
    });
}

std::string ShellCommand(const std::vector<std::string>& arguments) {
    std::string command;
    for (const std::string& argument : arguments) {
        // Also right after an empty first argument, since that one has already added its two
        // quotes.
        if (!command.empty()) {
            command += ' ';
        }
        if (PlainlySafe(argument)) {
            command += argument;
            continue;
        }
        command += '\'';
        for (const char c : argument) {
            // Nothing can be escaped inside single quotes, so a quote in the text closes the
            // quoting, adds an escaped quote and opens it again: it's becomes 'it'\''s'. Other
            // characters, a backslash or a dollar sign included, stand for themselves there.
            command += c == '\'' ? std::string("'\\''") : std::string(1, c);
        }
        command += '\'';
    }
    return command;
}
