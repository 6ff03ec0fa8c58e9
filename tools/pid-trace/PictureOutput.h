// SPDX-License-Identifier: MIT
#pragma once

#include "analysis/RunMetrics.h"
#include "analysis/SweepGrid.h"
#include "analysis/Tuner.h"
#include "files/WholeFile.h"
#include "pictures/HeatMap.h"
#include "pictures/Picture.h"
#include "pictures/SweepHeatMap.h"
#include "tools/pid-trace/TraceOptions.h"

#include <QApplication>

#include <memory>
#include <string>
#include <vector>

// The picture file named by --plot, written whole or not at all. Its temporary file is created
// before any run, so that an unwritable folder is reported at once rather than after a long
// sweep, and a signal that ends the program removes it, so the file stays as it was and nothing
// is left beside it.
class PictureFile {
public:
    // Nothing, with `problem` set, when the file cannot be written.
    static std::unique_ptr<PictureFile> Open(const std::string& path, std::string& problem);
    ~PictureFile();
    PictureFile(const PictureFile&) = delete;
    PictureFile& operator=(const PictureFile&) = delete;

    const std::string& Path() const { return file_->Path(); }
    PictureFormat Format() const { return format_; }
    // Writes the picture and puts it in the file's place; throws WholeFileError.
    void Write(const QByteArray& bytes);

private:
    PictureFile(std::unique_ptr<WholeFile> file, PictureFormat format);

    std::unique_ptr<WholeFile> file_;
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
