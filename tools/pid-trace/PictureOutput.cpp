// SPDX-License-Identifier: MIT
#include "tools/pid-trace/PictureOutput.h"

#include "text/NumberText.h"
#include "tools/pid-trace/Signals.h"
#include "ui/look/ProgramLook.h"

#include <csignal>
#include <cstdio>
#include <pthread.h>

namespace {

// The temporary file, created with the endings blocked so that none comes between its creation
// and the signal handlers' knowing it.
std::unique_ptr<WholeFile> CreateKnownToSignals(const std::string& path) {
    sigset_t endings, previous;
    sigemptyset(&endings);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
        sigaddset(&endings, signal);
    }
    pthread_sigmask(SIG_BLOCK, &endings, &previous);
    std::unique_ptr<WholeFile> file;
    try {
        file = std::make_unique<WholeFile>(path);
        RemoveOnSignal(file->Temporary());
    } catch (...) {
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        throw;
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return file;
}

} // namespace

std::unique_ptr<PictureFile> PictureFile::Open(const std::string& path, std::string& problem) {
    try {
        const PictureFormat format =
            path.ends_with(".svg") ? PictureFormat::Svg : PictureFormat::Png;
        return std::unique_ptr<PictureFile>(new PictureFile(CreateKnownToSignals(path), format));
    } catch (const WholeFileError& error) {
        problem = "cannot write the picture '" + path + "': " + error.Reason();
        return nullptr;
    }
}

PictureFile::PictureFile(std::unique_ptr<WholeFile> file, PictureFormat format)
    : file_(std::move(file)), format_(format) {}

// The handlers forget the temporary file once it is gone, so a signal in between removes
// nothing that is left.
PictureFile::~PictureFile() {
    file_.reset();
    RemoveOnSignal({});
}

void PictureFile::Write(const QByteArray& bytes) {
    file_->Write(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    file_->Commit();
    RemoveOnSignal({});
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

// The order matters: the handler must be in place to filter Qt's start-up notes, and the platform
// is read while QApplication is constructed. QApplication keeps using argc and argv, so they are
// members declared before it.
PictureApplication::PictureApplication() {
    qInstallMessageHandler(ReportQtFailures);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    application_ = std::make_unique<QApplication>(argc_, argv_);
    InstallFontStandIns();
    QApplication::setPalette(WindowPalette());
}

// Uses the same default metric as PictureCollector::See, so the map is labelled by the metric its
// values were taken from.
HeatMap GridHeatMap(const TraceOptions& options, const SweepGrid& grid,
                    std::vector<double> values) {
    HeatMap map = SweepHeatMap(grid, options.Tune.value_or(TuneMetric::Iae), std::move(values),
                               options.Separator);
    map.LogScale = options.PlotLogScale;
    return map;
}
