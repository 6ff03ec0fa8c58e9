// SPDX-License-Identifier: MIT
#pragma once

#include "explore/RunMetrics.h"
#include "explore/SweepGrid.h"
#include "explore/Tuner.h"
#include "pictures/HeatMap.h"
#include "pictures/Picture.h"
#include "tools/pid-trace/TraceOptions.h"

#include <QApplication>

#include <memory>
#include <string>
#include <vector>

// The picture file named by --plot. It is opened before any run, so that an unwritable path is
// reported at once rather than after a long sweep.
class PictureFile {
public:
    // Nothing, with `problem` set, when the file cannot be written.
    static std::unique_ptr<PictureFile> Open(const std::string& path, std::string& problem);
    // Removes the file again when it was created here and nothing was written.
    ~PictureFile();
    PictureFile(const PictureFile&) = delete;
    PictureFile& operator=(const PictureFile&) = delete;

    PictureFormat Format() const { return format_; }
    // Replaces the file's content; false with errno set when that failed.
    bool Write(const QByteArray& bytes);

private:
    PictureFile(std::string path, int descriptor, bool created, PictureFormat format);

    std::string path_;
    int descriptor_;
    bool created_;
    bool written_ = false;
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

// The metric a heat map shows for a point's last run; not a number where the run stopped.
double MapValue(const RunMetrics& last, TuneMetric metric);

// The heat map of a grid of two swept fields with one value per point, the best one marked.
HeatMap GridHeatMap(const TraceOptions& options, const SweepGrid& grid, std::vector<double> values);
