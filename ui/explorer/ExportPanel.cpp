// SPDX-License-Identifier: MIT
#include "ui/explorer/ExportPanel.h"

#include "chart/TChart.h"
#include "explorer/TraceCommand.h"
#include "files/WholeFile.h"
#include "pictures/Picture.h"
#include "ui/explorer/ExplorerText.h"
#include "ui/explorer/MapPanel.h"
#include "ui/explorer/NoticeLabel.h"
#include "ui/explorer/RunChartPanel.h"

#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QPainter>
#include <QPushButton>

#include <unistd.h>

namespace {

// The size pid-trace --plot draws by default, so the copied command gives the same picture.
constexpr QSize kPictureSize(769, 465);

// pid-trace's exit statuses: all lines printed, or all printed though a run reported an error;
// the output could not be written.
constexpr int kLinesPrinted = 0;
// Still a success for the saved lines: linesWritten() commits the file for this status as for
// kLinesPrinted. A status not named here, such as 2, is reported as a failed run.
constexpr int kRunReportedAnError = 1;
constexpr int kOutputNotWritten = 3;

// A picture's format by its file's suffix; PNG unless it names SVG.
PictureFormat FormatOf(const QString& path) {
    // Only the ending counts, in either case: "run.SVG" gives SVG, while "run" and "run.svg.bak"
    // give PNG.
    return path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive) ? PictureFormat::Svg
                                                                      : PictureFormat::Png;
}

std::string PathOf(const QString& path) {
    // The file system's encoding rather than ToUtf8(), since this names a file.
    return QFile::encodeName(path).toStdString();
}

QString NotWritten(const QString& path, const WholeFileError& error) {
    // Both texts go into one arg() call, which replaces the markers in a single pass. With chained
    // calls a path holding "%2" would have the reason put into the middle of it.
    return ExportPanel::tr("Не удалось записать %1: %2")
        .arg(path, QString::fromLocal8Bit(error.Reason().c_str()));
}

// Writes the whole file or nothing: an existing file is replaced only once the new one is
// complete, keeping its permissions and links.
std::optional<QString> WriteWhole(const QString& path, const QByteArray& bytes) {
    try {
        // The view carries its length, as a PNG has zero bytes inside. Only WholeFileError becomes
        // a message; another exception passes through to the caller.
        WriteWholeFile(PathOf(path),
                       std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    } catch (const WholeFileError& error) {
        return NotWritten(path, error);
    }
    return std::nullopt;
}

// The lines of a tuned map are those of the grid on the screen; its command repeats the tune.
std::vector<std::string> ArgumentsOf(const ExplorerModel& model, bool ofTheMap,
                                     bool forLines = false) {
    // `forLines` matters for the map alone; a run has the same arguments for its lines and its
    // command.
    return ofTheMap ? MapTraceArguments(model, forLines) : RunTraceArguments(model);
}

} // namespace

// The model and the chart are kept by reference and must outlive their use here. The destructor
// touches neither, so the chart may be deleted first while the window closes.
ExportPanel::ExportPanel(const ExplorerModel& model, const RunChartPanel& chart, QString tracePath,
                         QWidget* parent)
    : QGroupBox(tr("Сохранить и повторить"), parent), model_(model), chart_(chart),
      tracePath_(std::move(tracePath)) {
    auto* layout = new QGridLayout(this);
    // Makes a button, names it for screen readers without the ampersand and places it in the grid.
    // It returns the button, so that those switched or handed out later can be kept.
    const auto add = [&](const QString& caption, int row, int column, auto action) {
        auto* button = new QPushButton(caption, this);
        button->setAccessibleName(Spoken(caption));
        connect(button, &QPushButton::clicked, this, action);
        layout->addWidget(button, row, column);
        return button;
    };
    add(tr("Сохранить гра&фик…"), 0, 0, [this] { saveWithDialog(true, false); });
    add(tr("Сохранить с&троки…"), 0, 1, [this] { saveWithDialog(false, false); });
    copyCommand_ = add(tr("Копировать ко&манду"), 0, 2, [this] { copyCommand(false); });
    saveMap_ = add(tr("Сохранить ка&рту…"), 1, 0, [this] { saveWithDialog(true, true); });
    saveMapLines_ = add(tr("Строки карт&ы…"), 1, 1, [this] { saveWithDialog(false, true); });
    copyMapCommand_ = add(tr("Команда д&ля карты"), 1, 2, [this] { copyCommand(true); });
    status_ = new NoticeLabel(NoticeLabel::Kind::Notice, this);
    status_->KeepOneLine();
    layout->addWidget(status_, 2, 0, 1, 3);
    // Needs the three map buttons made above. They stay disabled until the window reports a drawn
    // map.
    ShowMapDrawn(false);
}

ExportPanel::~ExportPanel() {
    if (saving_ != nullptr) {
        // Disconnected first, or the end of the killed process would call linesWritten() on a
        // panel being destroyed. The wait lets the process end before lines_ goes, which is
        // dropped uncommitted.
        saving_->disconnect(this);
        saving_->kill();
        saving_->waitForFinished();
    }
}

void ExportPanel::ShowMapDrawn(bool drawn) {
    for (QPushButton* button : {saveMap_, saveMapLines_, copyMapCommand_}) {
        button->setEnabled(drawn);
    }
}

void ExportPanel::copyCommand(bool ofTheMap) {
    if (const std::optional<QString> problem = ArgumentProblem(ofTheMap)) {
        status_->ShowMessage(*problem);
        return;
    }
    // Dereferenced without a check because TraceCommandText() gives nothing only for the problems
    // ArgumentProblem() has just ruled out.
    QGuiApplication::clipboard()->setText(*TraceCommandText(ofTheMap));
    status_->ShowMessage(ofTheMap ? tr("Команда pid-trace для карты скопирована.")
                                  : tr("Команда pid-trace скопирована."));
}

std::optional<QString> ExportPanel::ArgumentProblem(bool ofTheMap) const {
    const std::vector<std::string> arguments = ArgumentsOf(model_, ofTheMap);
    // An empty list is how the arguments say that there is no map to repeat.
    if (arguments.empty()) {
        return tr("Карты пока нет.");
    }
    // A program's arguments are NUL-terminated strings, so a NUL inside a text would cut it short
    // on the way.
    if (!PassableArguments(arguments)) {
        return tr("В тексте поля есть символ NUL, которого не передать pid-trace.");
    }
    return std::nullopt;
}

std::optional<QString> ExportPanel::TraceCommandText(bool ofTheMap) const {
    if (ArgumentProblem(ofTheMap)) {
        return std::nullopt;
    }
    return FromUtf8(ShellCommand(ArgumentsOf(model_, ofTheMap)));
}

// A picture is written before this returns and reported here. Lines are written by a process that
// goes on afterwards, so SaveLines() reports them itself.
void ExportPanel::saveWithDialog(bool picture, bool ofTheMap) {
    QFileDialog dialog(this, picture ? tr("Сохранить рисунок") : tr("Сохранить строки"), folder_);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    const QStringList filters =
        picture ? QStringList{tr("Рисунок PNG (*.png)"), tr("Рисунок SVG (*.svg)")}
                : QStringList{tr("Таблица, значения через табуляцию (*.tsv)")};
    dialog.setNameFilters(filters);
    // A name typed without a suffix gets the chosen filter's.
    const auto suffixOf = [](const QString& filter) {
        // For "Рисунок SVG (*.svg)" the section after "(*." is "svg)", and chopping one character
        // leaves "svg". This needs filters with a single pattern at their end, in translations
        // too.
        return filter.section(QStringLiteral("(*."), 1).chopped(1);
    };
    // filterSelected comes only when the user picks a filter, so the first one's suffix is set up
    // front.
    dialog.setDefaultSuffix(suffixOf(filters.first()));
    connect(
        &dialog, &QFileDialog::filterSelected, &dialog,
        [&dialog, &suffixOf](const QString& filter) { dialog.setDefaultSuffix(suffixOf(filter)); });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return;
    }
    const QString path = dialog.selectedFiles().first();
    // Remembered before writing, so the next dialog opens here even if this save fails; the window
    // keeps it in its settings on closing.
    folder_ = QFileInfo(path).absolutePath();
    if (!picture) {
        SaveLines(path, ofTheMap);
        return;
    }
    const std::optional<QString> error = ofTheMap ? SaveMap(path) : SaveChart(path);
    status_->ShowMessage(error ? *error : tr("Записано: %1").arg(path));
}

QPoint ExportPanel::ChartPlace() const {
    // One text line and 6 pixels to spare, used for both margins: a font height of 16 puts the
    // chart at (22, 22).
    const int line = chart_.fontMetrics().height() + 6;
    return {line, line};
}

// The chart as on the screen, with the shown run's texts above it and the axes' titles beside
// and below it, so that a picture in a report says what it shows.
std::optional<QString> ExportPanel::SaveChart(const QString& path) {
    TChart& chart = *chart_.Chart();
    const QPoint place = ChartPlace();
    // The left margin and 4 pixels at the right, and a text strip both above and below: with a
    // margin of 22, a chart of 600 by 400 gives a picture of 626 by 444.
    const QSize size = chart.size() + QSize(place.x() + 4, place.y() + place.y());
    const QFont font = chart_.font();
    const QString runTexts = FromUtf8(model_.RunLabel());
    const QByteArray bytes = RenderPicture(size, FormatOf(path), [&](QPainter& painter) {
        painter.fillRect(QRect(QPoint(), size), Qt::white);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QRect(place.x(), 0, chart.width(), place.y()), Qt::AlignCenter, runTexts);
        painter.drawText(QRect(place.x(), place.y() + chart.height(), chart.width(), place.y()),
                         Qt::AlignCenter, RunChartPanel::StepTitle());
        painter.save();
        // Moves the origin to the middle of the chart's height and turns it so that text runs
        // upwards. With a chart 400 high and a margin of 22, the origin lies at y = 222, and the
        // rectangle from -200 to 200 spans the chart from y = 422 up to 22.
        painter.translate(0, place.y() + chart.height() / 2);
        painter.rotate(-90);
        painter.drawText(QRect(-chart.height() / 2, 0, chart.height(), place.x()), Qt::AlignCenter,
                         RunChartPanel::ValueTitle());
        // Undoes the turn before the chart is rendered, which has to lie upright at `place`.
        painter.restore();
        chart.render(&painter, place, QRegion(), QWidget::DrawChildren);
    });
    return WriteWhole(path, bytes);
}

std::optional<QString> ExportPanel::SaveMap(const QString& path) {
    const MapComputation* map = model_.Map();
    // Checked here as well as by the disabled button, since this method is public: a map still
    // being computed or cancelled halfway isn't saved.
    if (map == nullptr || !map->Finished() || map->Cancelled()) {
        return tr("Карты пока нет.");
    }
    return WriteWhole(path, DrawHeatMap(MapPanel::Picture(*map, model_.Separator()), kPictureSize,
                                        FormatOf(path)));
}

// Every outcome, an early refusal included, goes through linesSaved(), so a caller can wait for
// LinesSaved alone. For a refusal the signal comes before this method returns.
void ExportPanel::SaveLines(const QString& path, bool ofTheMap) {
    if (const std::optional<QString> problem = ArgumentProblem(ofTheMap)) {
        linesSaved(path, *problem);
        return;
    }
    // One save at a time, as saving_, lines_ and savingPath_ describe a single one; the running
    // save goes on undisturbed.
    if (saving_ != nullptr) {
        linesSaved(path, tr("Строки ещё записываются."));
        return;
    }
    // pid-trace prints into a file beside the chosen one, which replaces it once everything is
    // written.
    try {
        lines_ = std::make_unique<WholeFile>(PathOf(path));
    } catch (const WholeFileError& error) {
        linesSaved(path, NotWritten(path, error));
        return;
    }
    const std::vector<std::string> arguments = ArgumentsOf(model_, ofTheMap, true);
    QStringList list;
    // Starts at 1 because element 0 stands for the program, which start() takes from tracePath_.
    for (std::size_t a = 1; a < arguments.size(); ++a) {
        list << FromUtf8(arguments[a]);
    }
    savingPath_ = path;
    saving_ = new QProcess(this);
    const int output = lines_->Descriptor();
    // Runs in the child process between fork and exec, where little beyond plain system calls is
    // allowed; hence the descriptor is fetched beforehand and captured as a number. Standard error
    // stays with QProcess for linesWritten() to read.
    saving_->setChildProcessModifier([output] { ::dup2(output, STDOUT_FILENO); });
    connect(saving_, &QProcess::finished, this, &ExportPanel::linesWritten);
    connect(saving_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // A process that never started emits no finished(), so its end is reported from here. A
        // crash emits both signals; handling it here too would call linesWritten() a second time,
        // with saving_ already null.
        if (error == QProcess::FailedToStart) {
            linesWritten(-1, QProcess::CrashExit);
        }
    });
    saving_->start(tracePath_, list);
    status_->ShowMessage(tr("Строки записываются…"));
}

void ExportPanel::linesWritten(int exitCode, QProcess::ExitStatus status) {
    const QString problem = QString::fromUtf8(saving_->readAllStandardError()).trimmed();
    // Deleted later, not at once, because this runs inside a signal of that very process. Its
    // error output has to be read before saving_ is cleared.
    saving_->deleteLater();
    saving_ = nullptr;
    QString error;
    const bool ended = status == QProcess::NormalExit;
    // A run that reported an error still has its lines printed in full; any other ending leaves
    // the old file as it was.
    if (ended && exitCode == kOutputNotWritten) {
        error = tr("Не удалось записать %1: %2").arg(savingPath_, problem);
    } else if (!ended || (exitCode != kLinesPrinted && exitCode != kRunReportedAnError)) {
        error = tr("pid-trace не выполнился: %1").arg(problem);
    } else {
        try {
            // Only here does the new file take the chosen path, and that step can fail too.
            lines_->Commit();
        } catch (const WholeFileError& failure) {
            error = NotWritten(savingPath_, failure);
        }
    }
    // Drops the file if it wasn't committed. With saving_ cleared as well, the panel is ready for
    // another save by the time LinesSaved is emitted.
    lines_.reset();
    linesSaved(savingPath_, error);
}

// An empty `error` means success, unlike the optional that SaveChart() and SaveMap() return.
void ExportPanel::linesSaved(const QString& path, const QString& error) {
    status_->ShowMessage(error.isEmpty() ? tr("Записано: %1").arg(path) : error);
    emit LinesSaved(path, error);
}
