// SPDX-License-Identifier: MIT
#include "tools/pid-trace/PictureOutput.h"

#include "ui/chart/ClassicLook.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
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
    InstallClassicFontSubstitutions();
    QApplication::setPalette(ClassicPalette());
}
