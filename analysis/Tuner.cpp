// SPDX-License-Identifier: MIT
#include "analysis/Tuner.h"

#include "analysis/OrderedSweep.h"
#include "analysis/PointSession.h"
#include "text/NumberText.h"

#if PID_TUNING
#include <nlopt.h>
#endif

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <mutex>
#include <utility>
#include <vector>

namespace {

// In the order --help lists them, the steady-state error last, as the help's remark follows it.
constexpr std::array<std::pair<TuneMetric, std::string_view>, 11> kMetricNames{{
    {TuneMetric::Iae, "iae"},
    {TuneMetric::Ise, "ise"},
    {TuneMetric::Itae, "itae"},
    {TuneMetric::Overshoot, "overshoot"},
    {TuneMetric::OvershootPct, "overshoot_pct"},
    {TuneMetric::RiseTime, "rise_time"},
    {TuneMetric::SettlingTime, "settling_time"},
    {TuneMetric::LoadPeak, "load_peak"},
    {TuneMetric::LoadPeakTime, "load_peak_time"},
    {TuneMetric::LoadReturnTime, "load_return_time"},
    {TuneMetric::SteadyStateError, "steady_state_error"},
}};

constexpr double kWorst = std::numeric_limits<double>::max();
#if PID_TUNING
// Grid points from which the local refinement starts, besides the global phase's best.
constexpr std::size_t kLocalStarts = 3;
// Evaluations of the global phase and of each local refinement, per searched dimension.
constexpr int kGlobalEvaluationsPerDimension = 400;
constexpr int kLocalEvaluationsPerDimension = 150;

// A point of the search: its standing and cost, and the grid index or order of evaluation, so
// that ties go to the earlier point and the outcome never depends on timing.
struct Candidate {
    MetricStanding Standing;
    double Cost;
    std::uint64_t Order;
    InputTexts Texts;

    bool operator<(const Candidate& other) const {
        if (Standing != other.Standing) {
            return Standing < other.Standing;
        }
        return Cost < other.Cost || (Cost == other.Cost && Order < other.Order);
    }
};

// The optimiser works on the searched dimensions only: the axes whose range is not a single
// value. Every point it asks for becomes field texts first, so the cost it sees is the cost of
// exactly the texts a person would type.
class Search {
public:
    Search(const SweepGrid& grid, const TuneSettings& settings, const std::atomic<bool>& interrupt,
           Candidate best)
        : settings_(settings), interrupt_(interrupt), best_(std::move(best)) {
        for (const SweepAxis& axis : grid.Axes()) {
            if (axis.From != axis.To && axis.Count > 1) {
                axes_.push_back(axis);
                lower_.push_back(std::min(axis.From, axis.To));
                upper_.push_back(std::max(axis.From, axis.To));
            }
        }
    }

    std::size_t Dimensions() const { return axes_.size(); }
    const Candidate& Best() const { return best_; }
    std::uint64_t Evaluations() const { return evaluations_; }
    std::uint64_t StoppedEvaluations() const { return stopped_; }

    // Where a point's texts lie in the searched dimensions.
    std::vector<double> Position(const InputTexts& texts) const {
        std::vector<double> x;
        for (const SweepAxis& axis : axes_) {
            x.push_back(ParseNumber(texts[Slot(axis.Input)], settings_.Separator).RoundToDouble());
        }
        return x;
    }

    void Optimise(nlopt_algorithm algorithm, std::vector<double> x, int evaluations) {
        nlopt_opt opt = nlopt_create(algorithm, static_cast<unsigned>(axes_.size()));
        current_ = opt;
        nlopt_set_lower_bounds(opt, lower_.data());
        nlopt_set_upper_bounds(opt, upper_.data());
        nlopt_set_min_objective(opt, &Search::objective, this);
        nlopt_set_maxeval(opt, evaluations);
        nlopt_set_xtol_rel(opt, 1e-12);
        double cost = 0.0;
        // The outcome is whatever the best evaluated point was; a failed or stopped phase
        // leaves the best so far.
        nlopt_optimize(opt, x.data(), &cost);
        nlopt_destroy(opt);
    }

private:
    static double objective(unsigned n, const double* x, double*, void* data) {
        auto& search = *static_cast<Search*>(data);
        if (search.interrupt_) {
            nlopt_force_stop(search.current_);
            return kWorst;
        }
        InputTexts texts = search.best_.Texts;
        for (unsigned d = 0; d < n; ++d) {
            texts[Slot(search.axes_[d].Input)] = FormatNumber(x[d], search.settings_.Separator);
        }
        const RunMetrics last = LastRunMetrics(texts, search.settings_, &search.interrupt_);
        if (search.interrupt_) {
            // The runs stopped early: their metrics are no point of the search.
            nlopt_force_stop(search.current_);
            return kWorst;
        }
        const double cost = MetricCost(last, search.settings_.Metric);
        search.stopped_ += last.Stopped ? 1 : 0;
        Candidate candidate{StandingOf(last, search.settings_.Metric), cost,
                            kSearchOrder + search.evaluations_++, std::move(texts)};
        if (candidate < search.best_) {
            search.best_ = std::move(candidate);
        }
        return cost;
    }

    // Search points count after every grid point in ties.
    static constexpr std::uint64_t kSearchOrder = std::uint64_t(1) << 62;

    const TuneSettings& settings_;
    const std::atomic<bool>& interrupt_;
    Candidate best_;
    std::vector<SweepAxis> axes_;
    std::vector<double> lower_;
    std::vector<double> upper_;
    std::uint64_t evaluations_ = 0;
    std::uint64_t stopped_ = 0;
    nlopt_opt current_ = nullptr;
};
#endif

} // namespace

std::optional<TuneMetric> FindMetric(std::string_view name) {
    for (const auto& [metric, metricName] : kMetricNames) {
        if (metricName == name) {
            return metric;
        }
    }
    return std::nullopt;
}

std::string_view MetricName(TuneMetric metric) {
    for (const auto& [known, name] : kMetricNames) {
        if (known == metric) {
            return name;
        }
    }
    return {};
}

std::string MetricList() {
    std::string names;
    for (const auto& [metric, name] : kMetricNames) {
        if (!names.empty()) {
            names += ' ';
        }
        names += name;
    }
    return names;
}

std::optional<double> MetricFigure(const RunMetrics& m, TuneMetric metric) {
    switch (metric) {
    case TuneMetric::Iae:
        return m.Iae;
    case TuneMetric::Ise:
        return m.Ise;
    case TuneMetric::Itae:
        return m.Itae;
    case TuneMetric::Overshoot:
        return m.Overshoot;
    case TuneMetric::OvershootPct:
        return m.OvershootPct;
    case TuneMetric::RiseTime:
        return m.RiseTime;
    case TuneMetric::SettlingTime:
        return m.SettlingTime;
    case TuneMetric::SteadyStateError:
        if (m.SteadyStateError) {
            return std::fabs(*m.SteadyStateError);
        }
        return std::nullopt;
    case TuneMetric::LoadPeak:
        return m.DisturbancePeak;
    case TuneMetric::LoadPeakTime:
        return m.DisturbancePeakTime;
    case TuneMetric::LoadReturnTime:
        // As the settling time's column: NA where the output never came back to the band.
        return m.DisturbanceReturnTime;
    }
    return std::nullopt;
}

double MetricCost(const RunMetrics& m, TuneMetric metric) {
    const std::optional<double> figure = MetricFigure(m, metric);
    if (m.Stopped || !figure || !std::isfinite(*figure)) {
        return kWorst;
    }
    return *figure;
}

MetricStanding StandingOf(const RunMetrics& m, TuneMetric metric) {
    const std::optional<double> figure = MetricFigure(m, metric);
    if (m.Stopped || !figure) {
        return MetricStanding::Missing;
    }
    return std::isfinite(*figure) ? MetricStanding::Finite : MetricStanding::Infinite;
}

bool IsStepValued(TuneMetric metric) {
    return metric == TuneMetric::RiseTime || metric == TuneMetric::SettlingTime ||
           metric == TuneMetric::LoadPeakTime || metric == TuneMetric::LoadReturnTime;
}

double MapValue(const RunMetrics& last, TuneMetric metric) {
    if (last.Stopped) {
        return std::nan("");
    }
    return MetricFigure(last, metric).value_or(-INFINITY);
}

RunMetrics LastRunMetrics(const InputTexts& texts, const TuneSettings& settings,
                          const std::atomic<bool>* interrupt) {
    PointSession session(texts, settings.Separator, settings.Metrics, PointSession::Traces::Unkept);
    RunReport last;
    for (std::uint64_t run = 0; run < settings.Runs && !(interrupt && *interrupt); ++run) {
        last = session.Press();
    }
    return last.Metrics;
}

double PointCost(const InputTexts& texts, const TuneSettings& settings) {
    return MetricCost(LastRunMetrics(texts, settings), settings.Metric);
}

namespace {

// The stored value of a text of the search, as the run reads it.
double TextValue(const std::string& text, char32_t separator) {
    return ParseNumber(text, separator).RoundToDouble();
}

TunedEdge EdgeOf(const SweepAxis& axis, double value, char32_t separator) {
    // An edge is compared as the text a grid point there has, which is what the search typed.
    const auto atText = [&](double edge) {
        return TextValue(FormatNumber(edge, separator), separator) == value;
    };
    if (atText(std::min(axis.From, axis.To))) {
        return TunedEdge::Bottom;
    }
    if (atText(std::max(axis.From, axis.To))) {
        return TunedEdge::Top;
    }
    return TunedEdge::Inside;
}

} // namespace

std::vector<TunedNeighbourhood> Neighbourhood(const SweepGrid& grid, const TuneSettings& settings,
                                              const InputTexts& tuned) {
    using E = ExtendedFloat;
    std::vector<TunedNeighbourhood> found;
    for (const SweepAxis& axis : grid.Axes()) {
        if (axis.From == axis.To || axis.Count < 2) {
            continue;
        }
        const std::size_t slot = Slot(axis.Input);
        const double value = TextValue(tuned[slot], settings.Separator);
        TunedNeighbourhood n{
            axis.Input, EdgeOf(axis, value, settings.Separator), value == 0.0, {}, {}, {}, {}};
        const E range = Abs(E(axis.To) - E(axis.From));
        const auto probe = [&](double factor, double shareOfRange) {
            return n.OfTheRange ? (E(shareOfRange) * range).RoundToDouble()
                                : (E(value) * E(factor)).RoundToDouble();
        };
        InputTexts texts = tuned;
        n.BelowText = FormatNumber(probe(0.99, -0.01), settings.Separator);
        texts[slot] = n.BelowText;
        n.Below = LastRunMetrics(texts, settings);
        n.AboveText = FormatNumber(probe(1.01, 0.01), settings.Separator);
        texts[slot] = n.AboveText;
        n.Above = LastRunMetrics(texts, settings);
        found.push_back(std::move(n));
    }
    return found;
}

#if PID_TUNING
TuneResult
Tune(const SweepGrid& grid, const TuneSettings& settings, const std::atomic<bool>& interrupt,
     const std::function<void(std::uint64_t point, const RunMetrics& last)>& onGridPoint) {
    // The grid, in parallel; the few best points in (cost, index) order whatever the timing.
    std::mutex mutex;
    std::vector<Candidate> leaders;
    std::atomic<std::uint64_t> stopped = 0;
    SweepCallbacks callbacks;
    callbacks.Produce = [&](std::uint64_t point, PointOutput&) {
        InputTexts texts;
        grid.TextsAt(point, texts);
        const RunMetrics last = LastRunMetrics(texts, settings, &interrupt);
        if (interrupt) {
            return;
        }
        if (onGridPoint) {
            onGridPoint(point, last);
        }
        if (last.Stopped) {
            ++stopped;
        }
        Candidate candidate{
            StandingOf(last, settings.Metric), MetricCost(last, settings.Metric), point, {}};
        std::lock_guard lock(mutex);
        if (leaders.size() == kLocalStarts && !(candidate < leaders.back())) {
            return;
        }
        candidate.Texts = std::move(texts);
        leaders.push_back(std::move(candidate));
        std::sort(leaders.begin(), leaders.end());
        if (leaders.size() > kLocalStarts) {
            leaders.pop_back();
        }
    };
    callbacks.Consume = [](const OutputBlock&) { return true; };
    TuneResult result;
    result.GridPoints = grid.PointCount();
    if (RunOrderedSweep(0, grid.PointCount(), settings.Jobs, callbacks, interrupt) !=
        SweepEnd::Completed) {
        result.Interrupted = true;
        return result;
    }

    Search search(grid, settings, interrupt, leaders.front());
    result.GridOnly = IsStepValued(settings.Metric);
    if (search.Dimensions() > 0 && !result.GridOnly) {
        // Global: controlled random search with local mutation, seeded, started from the
        // grid's best; then a bounded quadratic-model refinement from the best points.
        nlopt_srand(settings.Seed);
        search.Optimise(NLOPT_GN_CRS2_LM, search.Position(leaders.front().Texts),
                        kGlobalEvaluationsPerDimension * static_cast<int>(search.Dimensions()));
        std::vector<InputTexts> starts{search.Best().Texts};
        for (const Candidate& leader : leaders) {
            starts.push_back(leader.Texts);
        }
        for (const InputTexts& start : starts) {
            if (interrupt) {
                break;
            }
            search.Optimise(NLOPT_LN_BOBYQA, search.Position(start),
                            kLocalEvaluationsPerDimension * static_cast<int>(search.Dimensions()));
        }
    }
    result.Texts = search.Best().Texts;
    result.Cost = search.Best().Cost;
    result.HasMetric = search.Best().Standing != MetricStanding::Missing;
    result.SearchPoints = search.Evaluations();
    result.StoppedPoints = stopped + search.StoppedEvaluations();
    result.Interrupted = interrupt;
    return result;
}
#endif
