// SPDX-License-Identifier: MIT
// The chart over time fed by a run as pid-explorer and pid-trace feed it, read back from its
// points and its pixels.
#include "chart/TimeChart.h"
#include "analysis/PointSession.h"
#include "chart/TChart.h"
#include "simulation/ExtendedFloat.h"

#include <QApplication>
#include <QImage>
#include <QTest>

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

using Texts = QList<QPair<QString, QString>>;

// A chart of the size of the main window's, fed the last of `presses` presses of a fresh
// start-up with the window's texts changed by `texts`, and that press's steps as recorded.
struct FedChart final : StepObserver {
    FedChart(const Texts& texts, int presses) {
        ConfigureTimeChart(Chart);
        Chart.resize(769, 465);
        InputTexts inputs = DefaultInputTexts();
        for (const auto& [name, text] : texts) {
            inputs[Slot(*FindInput(name.toStdString()))] = text.toStdString();
        }
        PointSession session(inputs, U',');
        TimeChartFeed feed(Chart, presses > 1);
        for (int press = 1; press <= presses; ++press) {
            const bool last = press == presses;
            Start = last ? session.State().ProcessOutput : Start;
            Previous = session.State().PidTrace;
            Records.clear();
            session.Press(last ? this : nullptr, last ? &feed : nullptr);
        }
        for (const StepRecord& record : Records) {
            feed.StepCompleted(record);
        }
        feed.ShowSteps();
        State = session.State();
    }

    void StepCompleted(const StepRecord& record) override { Records.push_back(record); }

    QImage Image() { return Chart.grab().toImage().convertToFormat(QImage::Format_RGB32); }

    TChart Chart;
    double Start = 0.0;
    RunTrace Previous;
    RunState State;
    std::vector<StepRecord> Records;
};

bool SameBits(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

int Row(const TChart& chart, double value) {
    return static_cast<int>(std::lround(static_cast<double>(chart.LeftAxisMap().ToPixel(value))));
}

int Column(const TChart& chart, double seconds) {
    return static_cast<int>(
        std::lround(static_cast<double>(chart.BottomAxisMap().ToPixel(seconds))));
}

// The share of the columns from `from` to `to` seconds whose pixel on `row` is black.
double BlackShare(const QImage& image, const TChart& chart, int row, double from, double to) {
    int black = 0;
    const int first = Column(chart, from) + 1;
    const int last = Column(chart, to) - 1;
    for (int x = first; x <= last; ++x) {
        black += image.pixel(x, row) == qRgb(0, 0, 0) ? 1 : 0;
    }
    return static_cast<double>(black) / (last - first + 1);
}

} // namespace

class TimeChartTest : public QObject {
    Q_OBJECT

private slots:
    // Step k's output lies at kT, its error and regulator signal at (k - 1)T, each the run's
    // stored value; the bottom axis spans the run's 10 s.
    void samplesLieAtTheirTimes() {
        FedChart fed({{"Kp", "0,5"}}, 1);
        const TChart& chart = fed.Chart;
        for (int k = 1; k <= kTraceCapacity; ++k) {
            const auto j = static_cast<std::size_t>(k - 1);
            QCOMPARE(chart.Series(3).Points()[k - 1].x(), k / 10.0);
            QVERIFY(SameBits(chart.Series(3).YValue(k - 1), fed.State.OutputTrace[j]));
            QCOMPARE(chart.Series(2).Points()[k - 1].x(), (k - 1) / 10.0);
            QVERIFY(SameBits(chart.Series(2).YValue(k - 1), fed.State.ErrorTrace[j]));
            QCOMPARE(chart.Series(1).Points()[k - 1].x(), (k - 1) / 10.0);
            QVERIFY(SameBits(chart.Series(1).YValue(k - 1), fed.State.PidTrace[j]));
        }
        QCOMPARE(chart.BottomAxisRange(), (AxisRange{0.0, 10.0}));
        const std::vector<TAxisLabel> labels = chart.BottomAxisLabels();
        QVERIFY(labels.size() >= 5);
        QCOMPARE(labels.front().Text, QString("0"));
        QCOMPARE(labels.back().Text, QString("10"));
    }

    // The setpoint is a black line on its row wherever no curve crosses it, and a setpoint step
    // moves it from the step on: step k's setpoint holds from (k - 1)T.
    void setpointIsALineOnItsRow_data() {
        QTest::addColumn<Texts>("texts");
        QTest::addColumn<double>("before");
        QTest::addColumn<double>("after");
        QTest::newRow("one setpoint all along")
            << Texts{{"Kp", "0"}, {"Setpoint", "3"}} << 3.0 << 3.0;
        QTest::newRow("a setpoint step at step 41")
            << Texts{{"Kp", "0"}, {"Setpoint", "3"}, {"SetpointStep", "41"}, {"Setpoint2", "-4"}}
            << 3.0 << -4.0;
    }

    void setpointIsALineOnItsRow() {
        QFETCH(Texts, texts);
        QFETCH(double, before);
        QFETCH(double, after);
        FedChart fed(texts, 1);
        const QImage image = fed.Image();
        const double change = before == after ? 10.0 : 4.0;
        QVERIFY(BlackShare(image, fed.Chart, Row(fed.Chart, before), 0.0, change) > 0.9);
        if (before != after) {
            QVERIFY(BlackShare(image, fed.Chart, Row(fed.Chart, after), change, 10.0) > 0.9);
            QVERIFY(BlackShare(image, fed.Chart, Row(fed.Chart, after), 0.0, change) < 0.1);
            QVERIFY(BlackShare(image, fed.Chart, Row(fed.Chart, before), change, 10.0) < 0.1);
        }
        QVERIFY(fed.Chart.Series(static_cast<int>(TimeSeries::Setpoint)).ShowInLegend());
    }

    // The previous run's signal is there after another press only; at one press it would be the
    // zeros of the fresh start-up.
    void previousSignalOnlyAfterAnotherPress_data() {
        QTest::addColumn<int>("presses");
        QTest::newRow("one press") << 1;
        QTest::newRow("two presses") << 2;
        QTest::newRow("three presses") << 3;
    }

    void previousSignalOnlyAfterAnotherPress() {
        QFETCH(int, presses);
        FedChart fed({{"Kp", "0,5"}}, presses);
        const TChartSeries& previous = fed.Chart.Series(0);
        QCOMPARE(previous.ShowInLegend(), presses > 1);
        QCOMPARE(previous.Count(), presses > 1 ? kTraceCapacity : 0);
        for (int j = 0; j < previous.Count(); ++j) {
            QVERIFY(SameBits(previous.YValue(j), fed.Previous[static_cast<std::size_t>(j)]));
        }
    }

    // With noise the output as the regulator measured it, y_(k-1) + n_k stored, lies at
    // (k - 1)T; without noise there is no such series and no entry for it.
    void measuredOutputOnlyWithNoise_data() {
        QTest::addColumn<Texts>("texts");
        QTest::addColumn<bool>("noisy");
        QTest::newRow("no noise") << Texts{{"Kp", "0,5"}} << false;
        QTest::newRow("noise of 0,5") << Texts{{"Kp", "0,5"}, {"Noise", "0,5"}} << true;
        QTest::newRow("noise with a setpoint step")
            << Texts{{"Kp", "0,5"}, {"Noise", "0,1"}, {"SetpointStep", "30"}, {"Setpoint2", "2"}}
            << true;
    }

    void measuredOutputOnlyWithNoise() {
        QFETCH(Texts, texts);
        QFETCH(bool, noisy);
        FedChart fed(texts, 1);
        const TChartSeries& measured = fed.Chart.Series(static_cast<int>(TimeSeries::Measured));
        QCOMPARE(measured.ShowInLegend(), noisy);
        QCOMPARE(measured.Count(), noisy ? kTraceCapacity : 0);
        double output = fed.Start;
        for (int j = 0; j < measured.Count(); ++j) {
            const StepRecord& record = fed.Records[static_cast<std::size_t>(j)];
            const double expected =
                StoreDouble(ExtendedFloat(output) + ExtendedFloat(record.Noise));
            QCOMPARE(measured.Points()[j].x(), j / 10.0);
            QVERIFY(SameBits(measured.YValue(j), expected));
            output = record.ProcessOutput;
        }
    }
};

QTEST_MAIN(TimeChartTest)
#include "TimeChartTest.moc"
