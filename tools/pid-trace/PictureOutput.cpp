// SPDX-License-Identifier: MIT
#include "tools/pid-trace/PictureOutput.h"

#include "text/NumberText.h"
#include "tools/pid-trace/Signals.h"
#include "ui/look/ProgramLook.h"

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The permissions of a file created now: what open(2) would give with 0666.
mode_t NewFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// The folder part of a path, with its slash; empty for the current folder.
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A temporary file beside `target`, known to the signal handlers before any signal can leave it
// behind; -1 with errno set when the folder takes no new file.
int CreateBeside(const std::string& target, std::string& temporary) {
    temporary = FolderOf(target) + "." + target.substr(FolderOf(target).size()) + ".XXXXXX";
    sigset_t endings, previous;
    sigemptyset(&endings);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
        sigaddset(&endings, signal);
    }
    pthread_sigmask(SIG_BLOCK, &endings, &previous);
    const int descriptor = mkostemp(temporary.data(), O_CLOEXEC);
    const int error = errno;
    if (descriptor >= 0) {
        RemoveOnSignal(temporary);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    errno = error;
    return descriptor;
}

bool WriteAll(int descriptor, const QByteArray& bytes) {
    const char* data = bytes.constData();
    std::size_t left = static_cast<std::size_t>(bytes.size());
    while (left > 0) {
        const ssize_t done = write(descriptor, data, left);
        if (done < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += done;
        left -= static_cast<std::size_t>(done);
    }
    return true;
}

} // namespace

std::unique_ptr<PictureFile> PictureFile::Open(const std::string& path, std::string& problem) {
    const auto fail = [&](int error) {
        problem = "cannot write the picture '" + path + "': " + std::strerror(error);
        return nullptr;
    };
    // An existing picture keeps its place behind a link, its permissions and its protection.
    std::string target = path;
    mode_t mode = NewFileMode();
    struct stat existing {};
    if (stat(path.c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode)) {
            return fail(EISDIR);
        }
        if (access(path.c_str(), W_OK) != 0) {
            return fail(errno);
        }
        mode = existing.st_mode & 07777;
        const std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr),
                                                                   &std::free);
        if (!resolved) {
            return fail(errno);
        }
        target = resolved.get();
    } else if (errno != ENOENT) {
        return fail(errno);
    }
    std::string temporary;
    const int descriptor = CreateBeside(target, temporary);
    if (descriptor < 0) {
        return fail(errno);
    }
    return std::unique_ptr<PictureFile>(
        new PictureFile(path, std::move(target), std::move(temporary), descriptor, mode));
}

PictureFile::PictureFile(std::string path, std::string target, std::string temporary,
                         int descriptor, mode_t mode)
    : path_(std::move(path)), target_(std::move(target)), temporary_(std::move(temporary)),
      descriptor_(descriptor), mode_(mode),
      format_(path_.ends_with(".svg") ? PictureFormat::Svg : PictureFormat::Png) {}

PictureFile::~PictureFile() {
    if (descriptor_ >= 0) {
        close(descriptor_);
    }
    if (!temporary_.empty()) {
        unlink(temporary_.c_str());
        RemoveOnSignal({});
    }
}

bool PictureFile::Write(const QByteArray& bytes) {
    bool written = WriteAll(descriptor_, bytes) && (fsync(descriptor_) == 0 || errno == EINVAL) &&
                   fchmod(descriptor_, mode_) == 0;
    written = close(descriptor_) == 0 && written;
    descriptor_ = -1;
    written = written && rename(temporary_.c_str(), target_.c_str()) == 0;
    const int error = errno;
    if (written) {
        temporary_.clear();
        RemoveOnSignal({});
    }
    errno = error;
    return written;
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
}

HeatMap GridHeatMap(const TraceOptions& options, const SweepGrid& grid,
                    std::vector<double> values) {
    HeatMap map = SweepHeatMap(grid, options.Tune.value_or(TuneMetric::Iae), std::move(values),
                               options.Separator);
    map.LogScale = options.PlotLogScale;
    return map;
}
