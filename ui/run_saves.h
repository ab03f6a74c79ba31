#pragma once

#include <QImage>
#include <QString>

#include <optional>
#include <string>
#include <vector>

#include "model/round_measures.h"

class QScrollArea;
class QWidget;

namespace vantiro {

class MainForm;

/// What the File menu's saves and the views' save buttons write.
enum class RunSave { Picture, MapPicture, Log, Measures, MeasuresPicture, InspectorPicture };

/// The save dialog's title for `what`, and the ending of the name it proposes.
struct RunSaveName {
    QString Title;
    QString Ending;
};
/// The title and the ending for `what`.
RunSaveName NameOf(RunSave what);
/// What a failure message calls the file: "picture", "log" or "measures".
QString KindOf(RunSave what);

/// The save dialog's filter for files ending in `extension`, then for any file.
QString FileFilter(const QString& extension);
/// Asks for the file to save to, proposing `suggestedName` ("" for none). A name typed without
/// an extension takes the one of the filter chosen, where it names one.
QString AskSaveFile(QWidget* parent, const QString& title, const QString& suggestedName);

/// `picture` as a PNG file's bytes, with text saying what made it and what it shows.
std::string PngFile(QImage picture, const QString& description);
/// The form at 100 % whatever the zoom shown, so that a picture is the same on every screen:
/// only its own area, the window's empty space round it left out. `area` keeps its scrolling.
QImage NaturalFormPicture(MainForm& form, QScrollArea& area, double zoomShown);
/// The log file of `shownLog`, the log box's text: each run's lines headed by the command that
/// repeats it.
std::string LogFile(const QString& shownLog);
/// The measures file: what vantiro-run's --metrics writes.
std::string MeasuresFile(const std::vector<RoundMeasures>& measures);

/// Writes `content` to the file `path`, whole or not at all; the reason when it fails.
std::optional<std::string> WriteWholeFile(const QString& path, const std::string& content);

}  // namespace vantiro
