// SPDX-License-Identifier: MIT
#pragma once

#include "analysis/RunMetrics.h"
#include "analysis/SweepGrid.h"
#include "analysis/Tuner.h"
#include "pictures/HeatMap.h"
#include "pictures/Picture.h"
#include "pictures/SweepHeatMap.h"
#include "tools/pid-trace/TraceOptions.h"

#include <QApplication>

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

// The picture file named by --plot. A temporary file beside it is created before any run, so
// that an unwritable folder is reported at once rather than after a long sweep; the picture is
// written there and renamed over the file only when complete, so a failed write or a signal
// leaves the file as it was and nothing beside it.
class PictureFile {
public:
    // Nothing, with `problem` set, when the file cannot be written.
    static std::unique_ptr<PictureFile> Open(const std::string& path, std::string& problem);
    // Removes the temporary file unless it became the picture.
    ~PictureFile();
    PictureFile(const PictureFile&) = delete;
    PictureFile& operator=(const PictureFile&) = delete;

    const std::string& Path() const { return path_; }
    PictureFormat Format() const { return format_; }
    // Writes the picture and puts it in the file's place; false with errno set when that failed.
    bool Write(const QByteArray& bytes);

private:
    PictureFile(std::string path, std::string target, std::string temporary, int descriptor,
                mode_t mode);

    std::string path_;      // as the user named it
    std::string target_;    // the file it names, a link followed
    std::string temporary_; // beside the target
    int descriptor_;
    mode_t mode_; // the target's permissions, or a new file's
    PictureFormat format_;
};

// Qt on its offscreen platform, with the window's fonts and colours, for drawing without any
// display server.
class PictureApplication {
public:
    PictureApplication();

private:
    int argc_ = 1;
    char name_[10] = "pid-trace";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> application_;
};

// The heat map of a grid of two swept fields with one value per point, the best one marked.
HeatMap GridHeatMap(const TraceOptions& options, const SweepGrid& grid, std::vector<double> values);
