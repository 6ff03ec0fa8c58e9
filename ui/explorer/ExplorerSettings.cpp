// SPDX-License-Identifier: MIT
#include "ui/explorer/ExplorerSettings.h"

#include "files/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>

#include <bit>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// 2: each pin keeps the texts and presses of its run. A file of format 1 reads as well, but a
// pin of it, without its run's texts, counts as damaged.
constexpr int kFormat = 2;
// LoadState accepts this format too, so such a file without pins loads normally; one with pins is
// refused as a whole, since ReadPin finds no texts in them.
constexpr int kPinsWithoutTexts = 1;

QString FromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString KeyOf(FieldInput field) {
    const std::string_view name = InputName(field);
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

// The key of a pin's text of an input.
QString PinTextKey(FieldInput input) {
    return QStringLiteral("texts/") +
           QString::fromLatin1(InputName(input).data(),
                               static_cast<qsizetype>(InputName(input).size()));
}

// A curve as the bits of its doubles, so it comes back exactly.
QString CurveText(const Curve& curve) {
    QStringList words;
    for (const double value : curve) {
        // Base 16 without leading zeros: 1.0 is written as 3ff0000000000000 and 0.0 as 0. No
        // decimal rounding takes place in either direction.
        words << QString::number(std::bit_cast<std::uint64_t>(value), 16);
    }
    return words.join(QLatin1Char(' '));
}

// A curve of any length: the model checks it against its run's.
std::optional<Curve> ReadCurve(const QString& text) {
    // Empty parts are kept, so two spaces in a row, or an empty text, yield an empty word that
    // fails the number parse and refuses the whole curve.
    const QStringList words = text.split(QLatin1Char(' '));
    Curve curve(static_cast<std::size_t>(words.size()));
    for (qsizetype j = 0; j < words.size(); ++j) {
        bool ok = false;
        const std::uint64_t bits = words[j].toULongLong(&ok, 16);
        if (!ok) {
            return std::nullopt;
        }
        curve[static_cast<std::size_t>(j)] = std::bit_cast<double>(bits);
    }
    return curve;
}

// A text value that must be there.
std::optional<std::string> ReadText(const QSettings& settings, const QString& key) {
    const QVariant value = settings.value(key);
    // An unquoted comma in an INI value makes QSettings return a string list, so a present key may
    // still hold no plain text.
    if (!value.isValid() || value.typeId() != QMetaType::QString) {
        return std::nullopt;
    }
    return value.toString().toStdString();
}

// Reads keys relative to the array element that ReadState has just selected with setArrayIndex.
// One missing or unreadable value refuses the whole pin.
std::optional<Pin> ReadPin(const QSettings& settings) {
    const auto label = ReadText(settings, QStringLiteral("label"));
    const auto output = ReadText(settings, QStringLiteral("output"));
    const auto regulator = ReadText(settings, QStringLiteral("regulator"));
    bool colourRead = false;
    // An absent key gives an invalid QVariant, whose toInt reports failure just as it does for
    // text that is no number.
    const int colour = settings.value(QStringLiteral("colour")).toInt(&colourRead);
    if (!label || !output || !regulator || !colourRead) {
        return std::nullopt;
    }
    Pin pin;
    pin.Label = *label;
    pin.Colour = colour;
    // The defaults survive only in the Steps slot, and only when its key is absent; for the other
    // slots a missing text refuses the pin.
    pin.Texts = DefaultInputTexts();
    for (std::size_t slot = 0; slot < kFieldInputCount; ++slot) {
        const QString key = PinTextKey(static_cast<FieldInput>(slot));
        // A pin kept before the run's length had a field ran the exercise's 100 steps.
        if (static_cast<FieldInput>(slot) == FieldInput::Steps && !settings.contains(key)) {
            continue;
        }
        const auto text = ReadText(settings, key);
        if (!text) {
            return std::nullopt;
        }
        pin.Texts[slot] = *text;
    }
    bool pressesRead = false;
    pin.Presses = settings.value(QStringLiteral("presses")).toInt(&pressesRead);
    if (!pressesRead) {
        return std::nullopt;
    }
    const std::optional<Curve> curve = ReadCurve(QString::fromStdString(*output));
    if (!curve) {
        return std::nullopt;
    }
    pin.Output = *curve;
    // WriteState stores an empty text for a pin without a regulator curve. It must be caught here,
    // because ReadCurve would refuse it.
    if (!regulator->empty()) {
        pin.Regulator = ReadCurve(QString::fromStdString(*regulator));
        if (!pin.Regulator) {
            return std::nullopt;
        }
    }
    return pin;
}

// Rebuilds what WriteState stored. Gaps that older files are known to have are filled in; another
// missing text, range end, press count or pin gives no state at all rather than a partial one.
std::optional<ExplorerState> ReadState(QSettings& settings) {
    ExplorerState state;
    state.Texts = DefaultInputTexts();
    for (std::size_t slot = 0; slot < kFieldInputCount; ++slot) {
        const auto field = static_cast<FieldInput>(slot);
        const QString key = QStringLiteral("texts/") + KeyOf(field);
        // A file kept before the initial output had a field of its own started from the
        // output bound's text, as the main window does; one kept before the scenario's fields
        // ran the exercise's process alone, which their start texts give.
        if (slot >= kWindowInputCount && !settings.contains(key)) {
            continue;
        }
        const auto text =
            field == FieldInput::InitialOutput && !settings.contains(key)
                ? ReadText(settings, QStringLiteral("texts/") + KeyOf(FieldInput::OutputBound))
                : ReadText(settings, key);
        if (!text) {
            return std::nullopt;
        }
        state.Texts[slot] = *text;
    }
    for (std::size_t index = 0; index < kSliderFields.size(); ++index) {
        const QString key = QStringLiteral("ranges/") + KeyOf(kSliderFields[index]);
        // A file kept before the scenario's sliders has no ranges for them: they start afresh.
        if (Slot(kSliderFields[index]) >= kWindowInputCount &&
            !settings.contains(key + QStringLiteral("From")) &&
            !settings.contains(key + QStringLiteral("To"))) {
            continue;
        }
        // A scenario slider with just one end stored is not skipped above, so it is refused here
        // instead of being given half a range.
        const auto from = ReadText(settings, key + QStringLiteral("From"));
        const auto to = ReadText(settings, key + QStringLiteral("To"));
        if (!from || !to) {
            return std::nullopt;
        }
        state.RangeFrom[index] = *from;
        state.RangeTo[index] = *to;
    }
    bool pressesRead = false;
    // Read before beginReadArray, while keys are still top-level: inside the array the same key
    // would mean a pin's own presses. The result is checked after endArray.
    state.Presses = settings.value(QStringLiteral("presses")).toInt(&pressesRead);
    const int pins = settings.beginReadArray(QStringLiteral("pins"));
    // With a stored count above kMaxPins the loop never runs, so a damaged count cannot cause a
    // long read, and the comparison below then refuses the file.
    for (int index = 0; index < pins && pins <= kMaxPins; ++index) {
        settings.setArrayIndex(index);
        if (std::optional<Pin> pin = ReadPin(settings)) {
            state.Pins.push_back(std::move(*pin));
        }
    }
    settings.endArray();
    // Unreadable pins were left out above, so the sizes differ: with 3 pins stored and one
    // damaged, 2 is not 3 and the state is refused.
    if (!pressesRead || static_cast<int>(state.Pins.size()) != pins) {
        return std::nullopt;
    }
    return state;
}

void WriteState(QSettings& settings, const ExplorerState& state) {
    settings.setValue(QStringLiteral("format"), kFormat);
    for (std::size_t slot = 0; slot < kFieldInputCount; ++slot) {
        settings.setValue(QStringLiteral("texts/") + KeyOf(static_cast<FieldInput>(slot)),
                          FromUtf8(state.Texts[slot]));
    }
    for (std::size_t index = 0; index < kSliderFields.size(); ++index) {
        const QString key = QStringLiteral("ranges/") + KeyOf(kSliderFields[index]);
        // Both ends are written or neither, as ReadState does not accept one alone.
        if (state.RangeFrom[index] && state.RangeTo[index]) {
            settings.setValue(key + QStringLiteral("From"), FromUtf8(*state.RangeFrom[index]));
            settings.setValue(key + QStringLiteral("To"), FromUtf8(*state.RangeTo[index]));
        }
    }
    settings.setValue(QStringLiteral("presses"), state.Presses);
    // Drops the entries of an earlier, longer array, which would otherwise stay behind in settings
    // that already hold pins.
    settings.remove(QStringLiteral("pins"));
    // Passing the size stores the count at once, even 0 for no pins, and beginReadArray returns
    // that count on loading.
    settings.beginWriteArray(QStringLiteral("pins"), static_cast<int>(state.Pins.size()));
    for (std::size_t index = 0; index < state.Pins.size(); ++index) {
        const Pin& pin = state.Pins[index];
        settings.setArrayIndex(static_cast<int>(index));
        settings.setValue(QStringLiteral("label"), FromUtf8(pin.Label));
        settings.setValue(QStringLiteral("colour"), pin.Colour);
        settings.setValue(QStringLiteral("output"), CurveText(pin.Output));
        settings.setValue(QStringLiteral("regulator"),
                          pin.Regulator ? CurveText(*pin.Regulator) : QString());
        for (std::size_t slot = 0; slot < kFieldInputCount; ++slot) {
            settings.setValue(PinTextKey(static_cast<FieldInput>(slot)), FromUtf8(pin.Texts[slot]));
        }
        settings.setValue(QStringLiteral("presses"), pin.Presses);
    }
    // Leaves the pins group; without this the window keys that SaveState sets next would land
    // inside it.
    settings.endArray();
}

// Missing is kept apart from Damaged because LoadState starts silently after the first and with a
// notice after the second.
enum class Bytes { Read, Missing, Damaged };

// The bytes of a regular file, read without waiting for anything at the path.
Bytes ReadRegularFile(const QString& path, QByteArray& bytes) {
    // O_NONBLOCK keeps the open from hanging on a named pipe without a writer, O_NOCTTY keeps a
    // terminal at the path from becoming the controlling one, and O_CLOEXEC keeps the descriptor
    // out of programs started meanwhile.
    const int file =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (file < 0) {
        // A missing parent folder also gives ENOENT and counts as no settings yet; a file that may
        // not be opened counts as damaged.
        return errno == ENOENT ? Bytes::Missing : Bytes::Damaged;
    }
    struct stat status {};
    // Checks the open descriptor, not the path, so the file tested is the one read. A directory
    // can be opened read-only, but is turned away here.
    bool read = ::fstat(file, &status) == 0 && S_ISREG(status.st_mode);
    char buffer[65536];
    while (read) {
        const ssize_t got = ::read(file, buffer, sizeof buffer);
        if (got == 0) {
            break;
        }
        // An interrupted read matches neither branch and is simply tried again. On a real error
        // the bytes gathered so far stay in the buffer, so the caller must go by the result.
        if (got < 0 && errno != EINTR) {
            read = false;
        } else if (got > 0) {
            bytes.append(buffer, got);
        }
    }
    ::close(file);
    return read ? Bytes::Read : Bytes::Damaged;
}

} // namespace

LoadedState LoadState(const QString& path) {
    QByteArray bytes;
    switch (ReadRegularFile(path, bytes)) {
    case Bytes::Missing:
        return {}; // no settings yet: the defaults, without a word
    case Bytes::Damaged:
        return {std::nullopt, {}, {}, DamagedNotice(path)};
    case Bytes::Read:
        break;
    }
    // QSettings reads a copy of the bytes, never the path itself.
    const QTemporaryDir folder;
    const QString copyPath = folder.filePath(QStringLiteral("settings.ini"));
    QFile copy(copyPath);
    // The order matters: the folder must exist before the copy is opened. A short write is caught
    // by the size, and flush brings out errors still hidden by QFile's buffer.
    if (!folder.isValid() || !copy.open(QIODevice::WriteOnly) ||
        copy.write(bytes) != bytes.size() || !copy.flush()) {
        return {std::nullopt, {}, {}, DamagedNotice(path)};
    }
    copy.close();
    // Declared after folder, so it is destroyed first, before the temporary folder is deleted with
    // its contents.
    QSettings settings(copyPath, QSettings::IniFormat);
    // A missing or non-numeric format reads as 0, which matches neither number, so the file falls
    // through to the damaged notice.
    if (settings.status() == QSettings::NoError &&
        (settings.value(QStringLiteral("format")).toInt() == kFormat ||
         settings.value(QStringLiteral("format")).toInt() == kPinsWithoutTexts)) {
        if (std::optional<ExplorerState> state = ReadState(settings)) {
            // The window values are optional: an absent key gives an empty geometry or folder and
            // does not refuse the state.
            return {std::move(state),
                    settings.value(QStringLiteral("window/geometry")).toByteArray(),
                    settings.value(QStringLiteral("window/folder")).toString(), QString()};
        }
    }
    return {std::nullopt, {}, {}, DamagedNotice(path)};
}

// Returns nothing on success, otherwise the whole message for the user.
std::optional<QString> SaveState(const QString& path, const ExplorerState& state,
                                 const QByteArray& geometry, const QString& savedInto) {
    const auto notSaved = [&path](const QString& why) {
        // The two-argument arg fills both places in one pass, so a %2 within the path is not taken
        // for a placeholder.
        return QObject::tr("Настройки не сохранены в %1: %2").arg(path, why);
    };
    // QSettings writes a file of its own, which then replaces the settings file whole.
    const QTemporaryDir folder;
    const QString draftPath = folder.filePath(QStringLiteral("settings.ini"));
    {
        // The inner block destroys this QSettings before the draft is read back below.
        QSettings draft(draftPath, QSettings::IniFormat);
        WriteState(draft, state);
        draft.setValue(QStringLiteral("window/geometry"), geometry);
        if (!savedInto.isEmpty()) {
            draft.setValue(QStringLiteral("window/folder"), savedInto);
        }
        // setValue may only change memory; sync writes the file now, so that status can tell of a
        // failure.
        draft.sync();
        if (!folder.isValid() || draft.status() != QSettings::NoError) {
            return notSaved(QObject::tr("временный файл не записан"));
        }
    }
    QFile draft(draftPath);
    if (!draft.open(QIODevice::ReadOnly)) {
        return notSaved(draft.errorString());
    }
    const QByteArray bytes = draft.readAll();
    // On a first save the settings folder may not exist yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    try {
        // The view points into bytes without copying and carries the length, so bytes must stay
        // unchanged during the call.
        WriteWholeFile(QFile::encodeName(path).toStdString(),
                       std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    } catch (const WholeFileError& error) {
        return notSaved(QString::fromLocal8Bit(error.Reason().c_str()));
    }
    return std::nullopt;
}

QString DamagedNotice(const QString& path) {
    return QObject::tr("Настройки в %1 повреждены; начато с исходных значений.").arg(path);
}
