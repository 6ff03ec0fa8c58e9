// SPDX-License-Identifier: MIT
#include "tools/pid-trace/PictureOutput.h"

#include "text/NumberText.h"
#include "ui/look/ProgramLanguage.h"
#include "ui/look/ProgramLook.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <unistd.h>

std::unique_ptr<PictureFile> PictureFile::Open(const std::string& path, std::string& problem) {
    bool created = true;
    int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0 && errno == EEXIST) {
        created = false;
        descriptor = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    }
    if (descriptor < 0) {
        problem = "cannot write the picture '" + path + "': " + std::strerror(errno);
        return nullptr;
    }
    const PictureFormat format = path.ends_with(".svg") ? PictureFormat::Svg : PictureFormat::Png;
    return std::unique_ptr<PictureFile>(new PictureFile(path, descriptor, created, format));
}

PictureFile::PictureFile(std::string path, int descriptor, bool created, PictureFormat format)
    : path_(std::move(path)), descriptor_(descriptor), created_(created), format_(format) {}

PictureFile::~PictureFile() {
    close(descriptor_);
    if (created_ && !written_) {
        unlink(path_.c_str());
    }
}

bool PictureFile::Write(const QByteArray& bytes) {
    if (ftruncate(descriptor_, 0) != 0) {
        return false;
    }
    const char* data = bytes.constData();
    std::size_t left = static_cast<std::size_t>(bytes.size());
    while (left > 0) {
        const ssize_t done = write(descriptor_, data, left);
        if (done < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += done;
        left -= static_cast<std::size_t>(done);
    }
    written_ = fsync(descriptor_) == 0 || errno == EINVAL;
    return written_;
}

namespace {

// Qt's notes about its environment (a missing runtime folder, say) are no concern of a picture;
// only its failures are reported.
void ReportQtFailures(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        std::fprintf(stderr, "pid-trace: %s\n", qPrintable(message));
    }
}

} // namespace

PictureApplication::PictureApplication() {
    qInstallMessageHandler(ReportQtFailures);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    application_ = std::make_unique<QApplication>(argc_, argv_);
    InstallFontStandIns();
    QApplication::setPalette(WindowPalette());
    // The chart's texts in the user's language, as pid-explorer shows them.
    InstallUserTranslation();
}

// The metric a heat map shows for a point; not a number where the run stopped.
double MapValue(const RunMetrics& last, TuneMetric metric) {
    const double cost = MetricCost(last, metric);
    return cost == std::numeric_limits<double>::max() ? std::nan("") : cost;
}

HeatMap GridHeatMap(const TraceOptions& options, const SweepGrid& grid,
                    std::vector<double> values) {
    HeatMap map;
    map.Metric = QString::fromUtf8(MetricName(options.Tune.value_or(TuneMetric::Iae)));
    HeatMapAxis* axes[2] = {&map.Across, &map.Up};
    for (std::size_t a = 0; a < 2; ++a) {
        const SweepAxis& axis = grid.Axes()[a];
        axes[a]->Name = QString::fromUtf8(InputName(axis.Input));
        for (std::uint64_t j = 0; j < axis.Count; ++j) {
            axes[a]->Values.push_back(axis.Value(j));
        }
    }
    map.Values = std::move(values);
    map.Separator = options.Separator;
    std::size_t best = 0;
    for (std::size_t point = 0; point < map.Values.size(); ++point) {
        if (std::isfinite(map.Values[point]) &&
            !(map.Values[point] >= map.Values[best] && std::isfinite(map.Values[best]))) {
            best = point;
        }
    }
    const std::size_t up = map.Up.Values.size();
    map.BestAcross = map.Across.Values[best / up];
    map.BestUp = map.Up.Values[best % up];
    map.Best = map.Values[best];
    return map;
}
