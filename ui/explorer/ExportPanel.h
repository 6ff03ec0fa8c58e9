// SPDX-License-Identifier: MIT
#pragma once

#include "explorer/ExplorerModel.h"

#include <QGroupBox>
#include <QProcess>

#include <memory>
#include <optional>

class NoticeLabel;
class WholeFile;
class QPushButton;
class RunChartPanel;

// Saving what the explorer shows and repeating it: the chart's and the map's pictures, their
// pid-trace lines, and the pid-trace commands that print and draw the same. The panel's notice
// line also carries the window's other one-line notices.
class ExportPanel final : public QGroupBox {
    Q_OBJECT
public:
    // `tracePath` is the pid-trace program that writes the lines.
    ExportPanel(const ExplorerModel& model, const RunChartPanel& chart, QString tracePath,
                QWidget* parent);
    // Lines still being written are not kept half done.
    ~ExportPanel() override;

    // Each gives the error to show when the file could not be written; the old file then stays
    // as it was. A picture is PNG or SVG by the path's suffix.
    std::optional<QString> SaveChart(const QString& path);
    // Where the chart lies in its saved picture, below the run's texts and right of the value
    // axis's title.
    QPoint ChartPlace() const;
    std::optional<QString> SaveMap(const QString& path);
    // Starts writing pid-trace's own output for the arguments that reproduce the shown run or
    // the map into the file, while the window goes on; LinesSaved tells when it is written.
    void SaveLines(const QString& path, bool ofTheMap);
    // The pid-trace command that reproduces the shown run or the map, for a shell; none when a
    // text cannot be passed on (ArgumentProblem says why).
    std::optional<QString> TraceCommandText(bool ofTheMap) const;
    // Why the arguments for the shown run or the map cannot reach pid-trace; nothing when they
    // can.
    std::optional<QString> ArgumentProblem(bool ofTheMap) const;

    QPushButton* CopyCommandButton() const { return copyCommand_; }
    QPushButton* CopyMapCommandButton() const { return copyMapCommand_; }
    NoticeLabel* Status() const { return status_; }
    // The folder a file was last saved into, where the next file dialog opens; empty before.
    const QString& Folder() const { return folder_; }
    void SetFolder(QString folder) { folder_ = std::move(folder); }
    // The map's exports are there once a map is drawn.
    void ShowMapDrawn(bool drawn);

signals:
    // The lines are in the file, or the error to show says why not.
    void LinesSaved(const QString& path, const QString& error);

private:
    void saveWithDialog(bool picture, bool ofTheMap);
    void copyCommand(bool ofTheMap);
    void linesWritten(int exitCode, QProcess::ExitStatus status);
    void linesSaved(const QString& path, const QString& error);

    const ExplorerModel& model_;
    const RunChartPanel& chart_;
    QString tracePath_;
    QPushButton* copyCommand_ = nullptr;
    QPushButton* copyMapCommand_ = nullptr;
    QPushButton* saveMap_ = nullptr;
    QPushButton* saveMapLines_ = nullptr;
    NoticeLabel* status_ = nullptr;
    // pid-trace writing lines into lines_, which becomes savingPath_ once complete.
    QProcess* saving_ = nullptr;
    std::unique_ptr<WholeFile> lines_;
    QString savingPath_;
    // The folder a file was last saved into, where the next dialog opens.
    QString folder_;
};
