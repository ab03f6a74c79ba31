/*
 * Builds the files a run can be saved as and writes one to a given path. AskSaveFile gets that
 * path from the user, with a filter drawn from the ending of the proposed name. PngFile, LogFile
 * and MeasuresFile make their whole content in memory, as a string that WriteWholeFile then puts
 * on disk. The functions share no changing state.
 */
#include "ui/run_saves.h"

#include <QBuffer>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>

#include "io/movie_writer.h"
#include "io/output_file.h"
#include "ui/form.h"
#include "ui/movie_export.h"

namespace vantiro {

RunSaveName NameOf(RunSave what) {
    switch (what) {
    case RunSave::Picture: return {QStringLiteral("Save picture"), QStringLiteral(".png")};
    case RunSave::MapPicture: return {QStringLiteral("Save picture of the map"), QStringLiteral("-map.png")};
    case RunSave::Log: return {QStringLiteral("Save log"), QStringLiteral("-log.txt")};
    case RunSave::Measures: return {QStringLiteral("Save measures"), QStringLiteral("-measures.csv")};
    case RunSave::MeasuresPicture: return {QStringLiteral("Save picture of the measures"), QStringLiteral("-measures.png")};
    case RunSave::InspectorPicture: return {QStringLiteral("Save picture of the impact"), QStringLiteral("-impact.png")};
    }
    // Reached only by a value outside the enumerators; both texts are then empty.
    return {};
}

QString KindOf(RunSave what) {
    // Whatever is neither the log nor the measures counts as a picture, a newly added enumerator
    // too.
    return what == RunSave::Log ? QStringLiteral("log") : what == RunSave::Measures ? QStringLiteral("measures") : QStringLiteral("picture");
}

QString FileFilter(const QString& extension) {
    // MovieFormatOfName goes by a file's name, so the bare extension gets its dot back: "gif" is
    // asked about as ".gif".
    if (MovieFormatOfName(QStringLiteral(".%1").arg(extension).toStdString())) return MovieFileFilter();
    const QString type = extension == QStringLiteral("png")   ? QStringLiteral("PNG pictures")
                         : extension == QStringLiteral("csv") ? QStringLiteral("CSV tables")
                                                              : QStringLiteral("Text files");
    return type + QStringLiteral(" (*.") + extension + QStringLiteral(");;All files (*)");
}

QString AskSaveFile(QWidget* parent, const QString& title, const QString& suggestedName) {
    QString chosenFilter;
    QString path = QFileDialog::getSaveFileName(parent, title, suggestedName, FileFilter(QFileInfo(suggestedName).suffix()),
                                                &chosenFilter);
    // "run" under "Animated GIF (*.gif)" is run.gif.
    static const QRegularExpression oneExtension(QStringLiteral(R"(\(\*\.(\w+)\)$)"));
    // Cancelling gives an empty path, which must stay empty rather than become ".png". "All files
    // (*)" doesn't match the pattern, so a name typed under it stays as it is.
    if (const QRegularExpressionMatch match = oneExtension.match(chosenFilter);
        !path.isEmpty() && QFileInfo(path).suffix().isEmpty() && match.hasMatch()) {
        path += QStringLiteral(".") + match.captured(1);
    }
    return path;
}

std::string PngFile(QImage picture, const QString& description) {
    // Read by any image viewer's properties: a picture that has left the program still says
    // how to repeat its run.
    picture.setText(QStringLiteral("Software"), QStringLiteral("Vantiro " VANTIRO_VERSION));
    // Texts must be set before the save to get into the file. `picture` is the function's own
    // copy, so the caller's image gains none.
    picture.setText(QStringLiteral("Description"), description);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // A buffer has no file name to tell the format by, so it is named here.
    picture.save(&buffer, "PNG");
    return png.toStdString();
}

QImage NaturalFormPicture(MainForm& form, QScrollArea& area, double zoomShown) {
    // The form shrunk for a moment would scroll back to its top: it keeps its place.
    const QPoint scrolled(area.horizontalScrollBar()->value(), area.verticalScrollBar()->value());
    // `zoomShown` must be the form's present zoom, since the form is set back to it after the
    // grab.
    if (zoomShown != 1.0) form.SetZoom(1.0);
    QImage picture = form.grab(QRect(QPoint(0, 0), FormNaturalSize)).toImage();
    if (zoomShown != 1.0) form.SetZoom(zoomShown);
    // Only after the zoom is back: a scroll bar cuts a value down to its range, which is shorter
    // while the form is smaller.
    area.horizontalScrollBar()->setValue(scrolled.x());
    area.verticalScrollBar()->setValue(scrolled.y());
    return picture;
}

std::string LogFile(const QString& shownLog) {
    std::string text = shownLog.toStdString();
    // An empty log gives an empty file, not one blank line.
    if (!text.empty()) text.push_back('\n');
    return text;
}

std::string MeasuresFile(const std::vector<RoundMeasures>& measures) {
    // Without any rounds the file is still its header line.
    std::string text = MeasuresHeader() + "\n";
    for (const RoundMeasures& round : measures) text.append(MeasuresRow(round)).push_back('\n');
    return text;
}

// An empty result means success; a value is the reason for the failure.
std::optional<std::string> WriteWholeFile(const QString& path, const std::string& content) {
    OutputFile file;
    std::string error;
    OutputFile* files[] = {&file};
    // Only a file: opening a named pipe would freeze the window until a reader came.
    if (file.Open(path.toStdString(), error, AnonymousFile::Creation::UnnamedWhereSupported, InPlaceTargets::None)) {
        file.Write(content);
        if (CommitOutputs(files, error)) return std::nullopt;
    }
    return error;
}

}  // namespace vantiro
