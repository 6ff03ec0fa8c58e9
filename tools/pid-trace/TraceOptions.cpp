// SPDX-License-Identifier: MIT
#include "tools/pid-trace/TraceOptions.h"

#include "tools/pid-trace/TraceHelp.h"

#include "analysis/ScenarioInputs.h"
#include "analysis/SummaryColumns.h"
#include "simulation/Exceptions.h"
#include "simulation/ExtendedFloat.h"
#include "text/NumberText.h"
#include "text/RegionalSeparator.h"
#include "text/Utf8.h"

#include <CLI/CLI.hpp>

#include <array>
#include <charconv>
#include <cmath>
#include <iostream>
#include <limits>
#include <thread>

#include <sched.h>
#if PID_UNISTRING
#include <unictype.h>
#else
#include <algorithm>
#endif

namespace {

// PID_VERSION has to be a macro holding a string literal, as the compiler joins the two adjacent
// literals into one.
constexpr std::string_view kVersion = "pid-trace " PID_VERSION;
constexpr unsigned kMaxJobs = 1024;
constexpr std::uint64_t kMaxPlotSide = 16384;
// The largest value ReadCount can return. ReadCount refuses a text that overflows it, so --runs
// and --tail need no upper check of their own and name this limit just in their texts.
constexpr std::uint64_t kMaxCount = std::numeric_limits<std::uint64_t>::max();
// NLopt seeds its generator from 32 bits: a larger seed would repeat a smaller one's search.
constexpr std::uint64_t kMaxSeed = std::numeric_limits<decltype(TuneSettings::Seed)>::max();
// A heat map holds one value per grid point until it is drawn.
constexpr std::uint64_t kMaxMapPoints = 10'000'000;

// A problem with the command line; its message is printed after "pid-trace: ".
struct UsageError {
    std::string Message;
};

// Leaves the reader that found the problem with an exception that ParseCommandLine turns into exit
// status 2. As it never returns, a reader may use an optional's value right after the check that
// calls it.
[[noreturn]] void Fail(std::string message) {
    throw UsageError{std::move(message)};
}

unsigned AvailableCores() {
#if defined(__EMSCRIPTEN__)
    // Built without threads: every point is computed on the calling thread, whatever --jobs says.
    return 1;
#else
    // The affinity mask counts the cores this process may run on, which can be fewer than the
    // machine has: a process bound to 4 cores of 16 gets 4 jobs by default.
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        return static_cast<unsigned>(CPU_COUNT(&set));
    }
    // hardware_concurrency returns 0 when it cannot tell, and the default for --jobs must be at
    // least 1.
    return std::max(1u, std::thread::hardware_concurrency());
#endif
}

// Reads a whole number in plain decimal digits, whatever the separator. from_chars takes no sign,
// leading space or prefix for an unsigned type, and reports an empty or overflowing text as an
// error.
std::optional<std::uint64_t> ReadCount(std::string_view text) {
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The second test refuses text left over after the digits: for "12x" from_chars succeeds with
    // 12 but stops at the "x".
    if (ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// A number the user types on the command line follows the same rules as a field text.
std::optional<double> ReadNumber(const std::string& text, char32_t separator) {
    // ParseNumber reports a bad text by an exception. It becomes an empty result here, so that
    // each caller can name its own option in the message.
    try {
        return StoreDouble(ParseNumber(text, separator));
    } catch (const Exception&) {
        return std::nullopt;
    }
}

std::string FieldList() {
    std::string names;
    for (std::size_t slot = 0; slot < kFieldInputCount; ++slot) {
        names += (slot == 0 ? "" : " ");
        names += InputName(static_cast<FieldInput>(slot));
    }
    return names;
}

// Returns a known field or ends in Fail, so callers need no check. The message lists the valid
// names, as a mistyped name is the likely cause.
FieldInput ReadInputName(std::string_view name) {
    const std::optional<FieldInput> input = FindInput(name);
    if (!input) {
        Fail("unknown field '" + std::string(name) + "' (fields: " + FieldList() + ")");
    }
    return *input;
}

// Spaces and separators of every kind (Zs, Zl, Zp), control and format characters (Cc, Cf)
// and combining marks (Mn, Mc, Me), by their general category in the Unicode data libunistring
// carries: none can stand between digits where a person would see it as the separator.
#if PID_UNISTRING
bool Unseen(char32_t c) {
    return uc_is_general_category_withtable(c, UC_CATEGORY_MASK_Z | UC_CATEGORY_MASK_Cc |
                                                   UC_CATEGORY_MASK_Cf | UC_CATEGORY_MASK_M);
}
#else
// Where libunistring is missing (WebAssembly), the same categories from the same Unicode
// version, generated at build time by unseen_characters.py.
struct CodePointRange {
    // Both ends belong to the range, so a single character has First equal to Last.
    char32_t First;
    char32_t Last;
};
// The lookup below is a binary search: the ranges must be sorted by First and must not overlap.
constexpr CodePointRange kUnseenRanges[] = {
#include "UnseenCharacters.inc"
};

bool Unseen(char32_t c) {
    // Finds the first range that begins after c; the one before it is the one that could hold c.
    // With ranges 10-20 and 30-40, c = 25 finds 30-40, steps back to 10-20 and fails 25 <= 20.
    // When the very first range is found, c lies before them all and there is nothing to step back
    // to.
    const auto* range =
        std::upper_bound(std::begin(kUnseenRanges), std::end(kUnseenRanges), c,
                         [](char32_t value, const CodePointRange& r) { return value < r.First; });
    return range != std::begin(kUnseenRanges) && c <= std::prev(range)->Last;
}
#endif

// Refuses a character that would make numbers unreadable, either for the parser or for a person.
// `sweeping` says whether a --sweep was given, as the colon is ambiguous just there.
char32_t ReadSeparator(const std::string& text, bool sweeping) {
    const std::optional<char32_t> separator = DecodeSingleCharacter(text);
    if (!separator) {
        Fail("--separator takes exactly one character (a valid UTF-8 encoding of one Unicode "
             "character)");
    }
    const char32_t c = *separator;
    // With "e" as the separator, 1e5 could be read as a fraction or as a power of ten; digits and
    // signs are ambiguous in the same way.
    if ((c >= U'0' && c <= U'9') || c == U'+' || c == U'-' || c == U'e' || c == U'E') {
        Fail("--separator cannot be a digit, a sign or the exponent letter: numbers would be "
             "ambiguous");
    }
    if (Unseen(c)) {
        Fail("--separator cannot be a space, a line break, a control or format character or a "
             "combining mark: the output would be ambiguous");
    }
    if (sweeping && c == U':') {
        Fail("--separator cannot be ':' with --sweep, which separates FROM:TO:COUNT with it");
    }
    return c;
}

// Splits at the first '=' and at exactly two colons. For "0:2:5" after the '=', first is 1 and
// second is 3, which gives FROM "0", TO "2" and COUNT "5". FROM may be greater than TO, as no
// order is checked.
SweepAxis ReadSweep(const std::string& text, char32_t separator) {
    const std::size_t eq = text.find('=');
    if (eq == std::string::npos) {
        Fail("--sweep takes NAME=FROM:TO:COUNT, not '" + text + "'");
    }
    const FieldInput input = ReadInputName(std::string_view(text).substr(0, eq));
    const std::string range = text.substr(eq + 1);
    const std::size_t first = range.find(':');
    // Without a first colon the search for the second is skipped: npos + 1 would wrap to 0 and
    // start again at the front.
    const std::size_t second = first == std::string::npos ? first : range.find(':', first + 1);
    // Refuses too few colons as in "0:2", and a third one as in "0:2:5:1".
    if (second == std::string::npos || range.find(':', second + 1) != std::string::npos) {
        Fail("--sweep takes NAME=FROM:TO:COUNT, not '" + text + "'");
    }
    const std::string fromText = range.substr(0, first);
    const std::string toText = range.substr(first + 1, second - first - 1);
    const std::optional<double> from = ReadNumber(fromText, separator);
    const std::optional<double> to = ReadNumber(toText, separator);
    if (!from || !to) {
        Fail("--sweep range '" + range +
             "': FROM and TO must be numbers written with the "
             "decimal separator '" +
             EncodeUtf8(separator) + "'");
    }
    const std::optional<std::uint64_t> count = ReadCount(range.substr(second + 1));
    // A count of 1 is accepted, 0 is not, as an axis without values would leave the grid without
    // points.
    if (!count || *count < 1 || *count > SweepGrid::kMaxPoints) {
        Fail("--sweep range '" + range + "': COUNT must be a whole number from 1 to " +
             std::to_string(SweepGrid::kMaxPoints));
    }
    return {input, *from, *to, *count};
}

// Two counts written as A<delimiter>B, such as 2/5 or 800x600.
std::optional<std::pair<std::uint64_t, std::uint64_t>> ReadPair(std::string_view text,
                                                                char delimiter) {
    // Splits at the first delimiter. A second one stays in the right part, where ReadCount refuses
    // it: "2/5/6" leaves "5/6" and gives no pair.
    const std::size_t at = text.find(delimiter);
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    const std::optional<std::uint64_t> first = ReadCount(text.substr(0, at));
    const std::optional<std::uint64_t> second = ReadCount(text.substr(at + 1));
    if (!first || !second) {
        return std::nullopt;
    }
    return std::pair(*first, *second);
}

// Returns K and N, with K counted from 1. N needs no lower check, as 1 <= K <= N already keeps it
// at 1 or more.
std::pair<std::uint64_t, std::uint64_t> ReadShard(const std::string& text) {
    const auto shard = ReadPair(text, '/');
    if (!shard || shard->first < 1 || shard->first > shard->second ||
        shard->second > SweepGrid::kMaxPoints) {
        Fail("--shard takes K/N with 1 <= K <= N <= " + std::to_string(SweepGrid::kMaxPoints) +
             ", not '" + text + "'");
    }
    return *shard;
}

PictureSize ReadPlotSize(const std::string& text) {
    const auto size = ReadPair(text, 'x');
    // The upper limit also guarantees that both sides fit the int they are cast to below.
    const auto fits = [](std::uint64_t side) { return side >= 1 && side <= kMaxPlotSide; };
    if (!size || !fits(size->first) || !fits(size->second)) {
        Fail("--plot-size takes WxH, each from 1 to " + std::to_string(kMaxPlotSide) +
             " pixels, not '" + text + "'");
    }
    return {static_cast<int>(size->first), static_cast<int>(size->second)};
}

// The command line as typed, before any check. An empty optional means the option was not given,
// which the readers must tell from a given value, for instance to refuse two options that exclude
// each other.
struct RawOptions {
    std::vector<std::string> Assignments;
    std::optional<std::string> Runs;
    std::optional<std::string> Separator;
    std::optional<std::string> Numbers;
    bool Summary = false;
    std::optional<std::string> Settle;
    std::optional<std::string> SettleAbs;
    std::optional<std::string> Tail;
    std::vector<std::string> Sweeps;
    std::optional<std::string> Jobs;
    std::optional<std::string> Shard;
    // Has three states: not given, given without a metric (an empty text, which means iae), and
    // given with the metric's name.
    std::optional<std::string> Tune;
    std::optional<std::string> Seed;
    std::optional<std::string> Plot;
    std::optional<std::string> PlotSize;
    std::optional<std::string> PlotScale;
    std::optional<std::string> PlotLook;
};

// An option that takes one value, kept as typed for the readers below: its name, the name of
// its value in the help, what it does.
struct ValueOption {
    const char* Name;
    const char* ValueName;
    std::string Help;
    // The member of RawOptions that receives the text, as a pointer to member, so that a table can
    // be written without a RawOptions object at hand.
    std::optional<std::string> RawOptions::*Raw;
};

// Binds each option to its member of `raw` by reference. The parser writes through it later, so
// `raw` must still exist when app.parse runs.
void AddValueOptions(CLI::App& app, RawOptions& raw, const std::vector<ValueOption>& options) {
    for (const ValueOption& option : options) {
        app.add_option(option.Name, raw.*option.Raw, option.Help)->type_name(option.ValueName);
    }
}

// --plot and what shapes the picture, last in the help as they act after the runs.
void AddPictureOptions(CLI::App& app, RawOptions& raw) {
    AddValueOptions(
        app, raw,
        {{"--plot", "FILE",
          "Draw the chart after the runs, or with two swept fields a heat map of the metric, "
          "into FILE.png or FILE.svg",
          &RawOptions::Plot},
         {"--plot-size", "WxH",
          "Picture size (default 769x465, at most " + std::to_string(kMaxPlotSide) + ")",
          &RawOptions::PlotSize},
         {"--plot-scale", "linear|log",
          "A heat map's colour scale: linear (default) or log, for a metric spanning decades; "
          "log refuses values of 0 or less",
          &RawOptions::PlotScale},
         {"--plot-look", "explorer|window",
          "A run's chart: explorer (the default), pid-explorer's over time in seconds with the "
          "setpoint and, with noise, the measured output; or window, the main window's own "
          "Chart1 over the trace entries",
          &RawOptions::PlotLook}});
}

// Declares the options without judging their values: they arrive as text, and the readers further
// down check them and word the errors. A new option needs its member in RawOptions, its entry here
// and a reader.
void Configure(CLI::App& app, RawOptions& raw) {
    app.description("Performs regulator runs as the window would from start-up and prints them as\n"
                    "tab-separated values: every completed step, or one summary line per run;\n"
                    "sweeps grids of field texts in parallel, tunes the gains, draws pictures.\n"
                    "Errors go to standard error as the window's error report shows them.");
    app.formatter(std::make_shared<UsageFirstFormatter>());
    app.set_version_flag("--version", std::string(kVersion), "Print the version and exit");
    // The name has no leading dash, so this is the positional argument: it collects the arguments
    // that no option takes, and ReadFields refuses those without '='.
    app.add_option("NAME=TEXT", raw.Assignments, "Field texts, as typed into the window")
        ->type_name("");
    // The options in the order the help lists them, a table wherever one value is all they take.
    AddValueOptions(
        app, raw,
        {{"--runs", "N",
          "Presses of the start button (default 1, at most " + std::to_string(kMaxCount) + ")",
          &RawOptions::Runs},
         {"--separator", "C", "Decimal separator, one character (default: the regional one)",
          &RawOptions::Separator},
         {"--numbers", "point|regional",
          "The stored doubles and metrics with a point (default), as programs read them, or "
          "with the decimal separator, as a spreadsheet under the regional settings reads them",
          &RawOptions::Numbers}});
    app.add_flag("--summary", raw.Summary, "One line of metrics per run instead of step lines");
    AddValueOptions(
        app, raw,
        {{"--settle", "F",
          "Settling band's half-width as a fraction of the step |Setpoint - y0| "
          "(default 0.02, written with the separator)",
          &RawOptions::Settle},
         {"--settle-abs", "X", "Settling band's half-width in output units instead of --settle",
          &RawOptions::SettleAbs},
         {"--tail", "N",
          "Completed steps the steady-state error is the mean over, and that a settled run "
          "stays in its band at least (default 10)",
          &RawOptions::Tail}});
    // A list option would otherwise take the arguments after it as further values, so "--sweep
    // A=0:1:3 B=2" would read the field B=2 as a sweep. With extra arguments off, each --sweep
    // takes one value.
    app.add_option("--sweep", raw.Sweeps,
                   "Sweep a field over COUNT evenly spaced values from FROM to TO; repeatable, "
                   "the first varies slowest; implies --summary")
        ->type_name("NAME=FROM:TO:COUNT")
        ->allow_extra_args(false);
    AddValueOptions(app, raw,
                    {{"--jobs", "N",
                      "Grid points computed in parallel (default: every core, at most " +
                          std::to_string(kMaxJobs) + ")",
                      &RawOptions::Jobs},
                     {"--shard", "K/N",
                      "Only the K-th of N contiguous blocks of the grid; the shards' outputs "
                      "concatenated in order are the whole sweep",
                      &RawOptions::Shard}});
    // The metric may be left out, hence expected(0, 1). The cut of four characters drops the
    // list's first name and the character after it, as iae is already named as the default; it
    // relies on iae standing first in MetricList.
    app.add_option("--tune", raw.Tune,
                   "Find the field texts within the --sweep ranges that minimise METRIC of the "
                   "last run: iae (default), " +
                       MetricList().substr(4) + " (of the steady-state error its magnitude)")
        ->type_name("[METRIC]")
        ->expected(0, 1);
    AddValueOptions(app, raw,
                    {{"--seed", "N",
                      "Seed of the tuning's global search (default 1, at most " +
                          std::to_string(kMaxSeed) + ")",
                      &RawOptions::Seed}});
    AddPictureOptions(app, raw);
    app.footer(HelpFooter());
}

// Each reader below checks one concern of the command line and fills its part of the options;
// they run in this order, as later concerns depend on earlier ones.

void ReadFields(const RawOptions& raw, TraceOptions& options,
                std::array<bool, kFieldInputCount>& given) {
    // Comes first, as the number mark below and the numbers of --settle, --settle-abs and --sweep
    // depend on the separator.
    options.Separator = raw.Separator ? ReadSeparator(*raw.Separator, !raw.Sweeps.empty())
                                      : RegionalDecimalSeparator();
    if (raw.Numbers) {
        if (*raw.Numbers != "point" && *raw.Numbers != "regional") {
            Fail("--numbers takes point or regional, not '" + *raw.Numbers + "'");
        }
        options.NumberMark = *raw.Numbers == "regional" ? EncodeUtf8(options.Separator) : ".";
    }
    for (const std::string& assignment : raw.Assignments) {
        // Splits at the first '=', so a text may itself contain one: "A=b=c" sets A to "b=c".
        // Nothing after the '=' is an empty text, which still counts as given.
        const std::size_t eq = assignment.find('=');
        if (eq == std::string::npos) {
            Fail("unknown argument '" + assignment + "' (fields are set as NAME=TEXT)");
        }
        const FieldInput input = ReadInputName(std::string_view(assignment).substr(0, eq));
        // `given` records what the user set, which the texts alone cannot show, as a field may be
        // set to its default text. ReadSweeps uses it again to refuse a field that is both set and
        // swept.
        if (given[Slot(input)]) {
            Fail(std::string(InputName(input)) + " is given twice");
        }
        options.Texts[Slot(input)] = assignment.substr(eq + 1);
        given[Slot(input)] = true;
    }
}

// A width of 0 or more, finite, written with the separator.
double ReadWidth(const std::string& option, const std::string& text, char32_t separator) {
    const std::optional<double> width = ReadNumber(text, separator);
    // Written as a negated comparison so that a NaN, for which every comparison is false, is
    // refused as well. Infinity passes that test and needs its own.
    if (!width || !(*width >= 0.0) || std::isinf(*width)) {
        Fail(option + " takes a number of 0 or more written with the decimal separator '" +
             EncodeUtf8(separator) + "', not '" + text + "'");
    }
    return *width;
}

void ReadMetricsSettings(const RawOptions& raw, TraceOptions& options) {
    MetricsSettings& metrics = options.Metrics;
    // Checked before either width is read, so giving both is reported as the conflict even if one
    // of them is malformed.
    if (raw.Settle && raw.SettleAbs) {
        Fail("--settle and --settle-abs are two ways to give the settling band: give one");
    }
    if (raw.Settle) {
        metrics.SettleFraction = ReadWidth("--settle", *raw.Settle, options.Separator);
    }
    if (raw.SettleAbs) {
        metrics.SettleHalfWidth = ReadWidth("--settle-abs", *raw.SettleAbs, options.Separator);
    }
    if (raw.Tail) {
        const std::optional<std::uint64_t> tail = ReadCount(*raw.Tail);
        if (!tail || *tail < 1) {
            Fail("--tail takes a count from 1 to " + std::to_string(kMaxCount) + ", not '" +
                 *raw.Tail + "'");
        }
        metrics.Tail = *tail;
    }
}

void ReadRuns(const RawOptions& raw, TraceOptions& options) {
    // value_or returns a temporary string, and binding it to a const reference keeps it alive to
    // the end of the function, where the error message still needs it.
    const std::string& text = raw.Runs.value_or("1");
    const std::optional<std::uint64_t> runs = ReadCount(text);
    // 0 is accepted here. The options that need a last run, --tune and --plot with a sweep, refuse
    // it in their own readers.
    if (!runs) {
        Fail("--runs takes a count from 0 to " + std::to_string(kMaxCount) + ", not '" + text +
             "'");
    }
    options.Runs = *runs;
    ReadMetricsSettings(raw, options);
}

// Collects the axes in the order they were typed, which the grid keeps: the first varies slowest.
// It needs the separator and the `given` marks from ReadFields.
void ReadSweeps(const RawOptions& raw, TraceOptions& options,
                const std::array<bool, kFieldInputCount>& given) {
    for (const std::string& sweep : raw.Sweeps) {
        const SweepAxis axis = ReadSweep(sweep, options.Separator);
        // Compares with the axes accepted so far, so of two sweeps of one field the second is
        // refused.
        for (const SweepAxis& earlier : options.Sweep) {
            if (earlier.Input == axis.Input) {
                Fail(std::string(InputName(axis.Input)) + " is swept twice");
            }
        }
        if (given[Slot(axis.Input)]) {
            Fail(std::string(InputName(axis.Input)) + " is both set and swept");
        }
        options.Sweep.push_back(axis);
    }
    // Has to pass before CheckScenario walks the values and before ReadPictures multiplies two
    // counts: it bounds the product, not just each axis.
    if (!GridFits(options.Sweep)) {
        Fail("the sweep's grid has more than " + std::to_string(SweepGrid::kMaxPoints) + " points");
    }
    options.Summary = raw.Summary || !options.Sweep.empty();
    options.Jobs = AvailableCores();
    if (raw.Jobs) {
        const std::optional<std::uint64_t> jobs = ReadCount(*raw.Jobs);
        if (!jobs || *jobs < 1 || *jobs > kMaxJobs) {
            Fail("--jobs takes a count from 1 to " + std::to_string(kMaxJobs) + ", not '" +
                 *raw.Jobs + "'");
        }
        options.Jobs = static_cast<unsigned>(*jobs);
    }
    if (raw.Shard) {
        // The index stays counted from 1, as typed: 2/5 stores 2 and 5. Without --shard both
        // members keep their defaults.
        std::tie(options.ShardIndex, options.ShardCount) = ReadShard(*raw.Shard);
    }
}

// The scenario of every point is read before any run: of the texts given, and with each value
// of each swept scenario field (its checks are of one field at a time, or of the process and one
// of its parameters, so the axes need not be combined).
void CheckScenario(const TraceOptions& options) {
    // Reads the scenario just for its errors and drops the result. A bad value thus ends as a
    // usage error before any output is written.
    const auto check = [&](const InputTexts& texts) {
        try {
            ReadScenario(texts, options.Separator);
        } catch (const Exception& problem) {
            Fail(problem.Message());
        }
    };
    // A swept field cannot also be set, so it still has its default text in this first check; its
    // swept values follow below.
    check(options.Texts);
    // Made without axes, as it serves only to turn the j-th value of an axis into its field text.
    const SweepGrid grid(options.Texts, {}, options.Separator);
    for (const SweepAxis& axis : options.Sweep) {
        if (axis.Input == FieldInput::Process) {
            Fail("Process names a process and cannot be swept; run each process on its own");
        }
        // Relies on the enum's order: the fields before kFirstScenarioInput are not part of the
        // scenario, so their values are not checked here.
        if (Slot(axis.Input) < Slot(kFirstScenarioInput)) {
            continue;
        }
        // A fresh copy for each axis, so that just one field differs from the given texts. Two
        // axes of 100 and 200 values take 300 checks instead of the 20,000 of their full grid.
        InputTexts texts = options.Texts;
        for (std::uint64_t j = 0; j < axis.Count; ++j) {
            texts[Slot(axis.Input)] = grid.ValueText(axis, j);
            check(texts);
        }
    }
}

// Runs after ReadRuns and ReadSweeps, as it judges the number of runs and the axes they stored.
// The axes of a tuning are the search box instead of a grid.
void ReadTuning(const RawOptions& raw, TraceOptions& options) {
    if (raw.Tune && !PID_TUNING) {
        Fail("--tune searches with NLopt, which this build (WebAssembly) lacks");
    }
    if (raw.Tune) {
        // An empty text is --tune without a metric. FindMetric finds nothing for an unknown name,
        // which the check below reports.
        options.Tune = raw.Tune->empty() ? TuneMetric::Iae : FindMetric(*raw.Tune);
        if (!options.Tune) {
            Fail("unknown metric '" + *raw.Tune + "' (metrics: " + MetricList() + ")");
        }
        if (options.Sweep.empty()) {
            Fail("--tune needs the search box as one --sweep or more");
        }
        for (const SweepAxis& axis : options.Sweep) {
            const FieldInput input = axis.Input;
            // The search tries values between the ends of an axis, and these fields have no
            // meaning between whole steps. NoiseSeed is refused separately, as it is a whole
            // number but not one of steps.
            if (input == FieldInput::DeadTime || input == FieldInput::DisturbanceStep ||
                input == FieldInput::SetpointStep || input == FieldInput::Steps) {
                Fail("--tune searches between the values of a field, and " +
                     std::string(InputName(input)) + " takes whole numbers of steps: sweep it");
            }
            if (input == FieldInput::NoiseSeed) {
                Fail("--tune searches between the values of a field, and NoiseSeed takes whole "
                     "numbers: sweep it");
            }
        }
        if (raw.Shard) {
            Fail("--tune cannot be sharded");
        }
        if (options.Runs == 0) {
            Fail("--tune judges the last run and needs --runs 1 or more");
        }
    }
    // Read even without --tune, so a malformed --seed is refused rather than silently ignored.
    const std::string& seedText = raw.Seed.value_or("1");
    const std::optional<std::uint64_t> seed = ReadCount(seedText);
    if (!seed || *seed > kMaxSeed) {
        Fail("--seed takes a whole number from 0 to " + std::to_string(kMaxSeed) + ", not '" +
             seedText + "'");
    }
    options.Seed = static_cast<decltype(options.Seed)>(*seed);
}

// Checks the options that shape the picture before --plot itself. --plot-scale and --plot-look are
// refused without --plot, while a valid --plot-size is accepted and has no effect.
void ReadPictures(const RawOptions& raw, TraceOptions& options) {
    if (raw.PlotSize) {
        options.PlotSize = ReadPlotSize(*raw.PlotSize);
    }
    if (raw.PlotScale) {
        if (*raw.PlotScale != "linear" && *raw.PlotScale != "log") {
            Fail("--plot-scale takes linear or log, not '" + *raw.PlotScale + "'");
        }
        if (!raw.Plot || options.Sweep.size() != 2) {
            Fail("--plot-scale is the scale of a heat map: it needs --plot and two swept fields");
        }
        options.PlotLogScale = *raw.PlotScale == "log";
    }
    if (raw.PlotLook) {
        if (*raw.PlotLook != "explorer" && *raw.PlotLook != "window") {
            Fail("--plot-look takes explorer or window, not '" + *raw.PlotLook + "'");
        }
        if (!raw.Plot || !options.Sweep.empty()) {
            Fail("--plot-look is the look of a run's chart: it needs --plot and no sweep");
        }
        options.PlotWindowLook = *raw.PlotLook == "window";
    }
    // Must stay below the checks above: returning earlier would let a --plot-scale or --plot-look
    // without --plot pass unnoticed.
    if (!raw.Plot) {
        return;
    }
    const std::string& path = *raw.Plot;
    if (!path.ends_with(".png") && !path.ends_with(".svg")) {
        Fail("--plot takes a file name ending in .png or .svg, not '" + path + "'");
    }
    const std::vector<SweepAxis>& axes = options.Sweep;
    // No axes at all is the chart of a single point, and two make a heat map; one axis or three
    // have no picture.
    if (!axes.empty() && axes.size() != 2) {
        Fail("--plot draws a sweep as a heat map, which needs exactly two swept fields");
    }
    // The product cannot overflow, as ReadSweeps has already bounded the whole grid. 3162 x 3162
    // is 9,998,244 points and passes; 3163 x 3163 is 10,004,569 and is refused.
    if (axes.size() == 2 && axes[0].Count * axes[1].Count > kMaxMapPoints) {
        Fail("--plot draws a heat map of at most " + std::to_string(kMaxMapPoints) +
             " grid points");
    }
    if (raw.Shard) {
        Fail("--plot cannot draw a shard of a sweep");
    }
    // Without a sweep, --runs 0 is allowed with --plot; a heat map needs a metric, and so a last
    // run, at each point.
    if (!axes.empty() && options.Runs == 0) {
        Fail("--plot draws each point's last run and needs --runs 1 or more with --sweep");
    }
    if (!PID_PICTURES) {
        Fail("--plot: this build of pid-trace has no picture output");
    }
    // Set last, so a path in the options means that every check of the picture has passed.
    options.PlotPath = path;
}

// --tune's metric is optional, so the parser hands it the argument after it, whatever that is;
// a text with '=' is never a metric but the field it reads as.
void GiveTheFieldBackFromTune(RawOptions& raw) {
    // "--tune A=1" becomes the field A=1 and a --tune without a metric. The empty string, unlike
    // an empty optional, keeps the tuning requested. Must run before ReadFields goes through the
    // assignments.
    if (raw.Tune && raw.Tune->find('=') != std::string::npos) {
        raw.Assignments.push_back(*raw.Tune);
        raw.Tune = std::string();
    }
}

// Returns complete options or throws UsageError at the first problem found; no partly filled
// options leave it.
TraceOptions Check(const RawOptions& raw) {
    TraceOptions options;
    std::array<bool, kFieldInputCount> given{};
    ReadFields(raw, options, given);
    ReadRuns(raw, options);
    ReadSweeps(raw, options, given);
    CheckScenario(options);
    ReadTuning(raw, options);
    ReadPictures(raw, options);
    return options;
}

} // namespace

std::string_view ShortUsage() {
    return "Usage: pid-trace [OPTIONS] [NAME=TEXT...]\n"
           "Try 'pid-trace --help' for more information.\n";
}

// Returns the options with status 0, or no options and the status to end with: 0 after printing
// help or the version, 2 with a message for a usage error. Errors are not printed here but handed
// to the caller.
ParsedCommandLine ParseCommandLine(int argc, char** argv) {
    CLI::App app("", "pid-trace");
    RawOptions raw;
    Configure(app, raw);
    try {
        app.parse(argc, argv);
        GiveTheFieldBackFromTune(raw);
        // Checking stays inside the try block, as the readers report by throwing UsageError.
        // --help and --version leave app.parse by an exception, so they work even next to field
        // texts that Check would refuse.
        return {Check(raw), 0, {}};
    } catch (const CLI::CallForHelp&) {
        // CLI11 derives its help and version signals from ParseError, so their handlers must stand
        // before that one, or asking for help would end with status 2.
        std::cout << app.help();
        return {std::nullopt, 0, {}};
    } catch (const CLI::CallForVersion&) {
        std::cout << kVersion << '\n';
        return {std::nullopt, 0, {}};
    } catch (const CLI::ParseError& error) {
        return {std::nullopt, 2, error.what()};
    } catch (const UsageError& error) {
        return {std::nullopt, 2, error.Message};
    }
}
