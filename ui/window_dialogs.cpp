/*
 * Builds the program's message boxes and dialogs and runs each with exec(), so a call returns only
 * once the user has closed the box. Each box lives on the stack of its function and gets a
 * FocusRing before it is run. The two questions answer by comparing the clicked button with their
 * own Quit button, so whatever else closes them counts as no. No state is kept between calls;
 * acting on the answer is left to the caller.
 */
#include "ui/window_dialogs.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/random_source.h"
#include "ui/focus_ring.h"

namespace vantiro {

void ShowWarning(QWidget* parent, const QString& message) {
    QMessageBox warning(QMessageBox::Warning, QStringLiteral("Vantiro 2021"), message, QMessageBox::Ok, parent);
    new FocusRing(&warning);
    warning.exec();
}

bool AskDiscardRunDialog(QWidget* parent) {
    QMessageBox question(QMessageBox::Question, QStringLiteral("Vantiro 2021"), QStringLiteral("Discard this run and quit?"),
                         QMessageBox::NoButton, parent);
    new FocusRing(&question);
    // The pointer is kept to recognise the answer after exec(). Esc counts as a click on Cancel,
    // so it gives false.
    QPushButton* quit = question.addButton(QStringLiteral("Quit"), QMessageBox::DestructiveRole);
    // A second Enter, or Esc, keeps the run: only a deliberate choice loses it.
    question.setDefaultButton(question.addButton(QMessageBox::Cancel));
    question.exec();
    return question.clickedButton() == quit;
}

bool AskStopExportDialog(QWidget* parent) {
    QMessageBox question(QMessageBox::Question, QStringLiteral("Vantiro 2021"), QStringLiteral("Stop the export and quit?"),
                         QMessageBox::Cancel, parent);
    new FocusRing(&question);
    question.setInformativeText(QStringLiteral("The movie is not finished: quitting leaves no file."));
    const QPushButton* quit = question.addButton(QStringLiteral("Quit"), QMessageBox::AcceptRole);
    // This overload looks Cancel up among the box's standard buttons, so it works only because the
    // constructor was given Cancel.
    question.setDefaultButton(QMessageBox::Cancel);
    question.exec();
    return question.clickedButton() == quit;
}

void ShowKeysDialog(QWidget* parent, const std::vector<std::pair<QString, QString>>& keys) {
    QString rows;
    // Both values go in by one call, so a percent sign and digit inside an item's text are not
    // taken for a placeholder.
    for (const auto& [item, key] : keys) rows += QStringLiteral("<tr><td>%1</td><td>%2</td></tr>").arg(item, key);
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Vantiro 2021: Keys"));
    new FocusRing(&dialog);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("<table cellspacing=6>%1</table>").arg(rows), &dialog));
    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    // The Close button has the reject role, so the button box emits rejected. Without this
    // connection a click would not end exec().
    QObject::connect(close, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(close);
    dialog.exec();
}

void ShowAboutDialog(QWidget* parent) {
    // As QMessageBox::about, with the focus marked.
    QMessageBox about(QMessageBox::Information, QStringLiteral("About Vantiro 2021"),
                      QStringLiteral("<p><b>Vantiro 2021</b> version %1</p>"
                                     "<p>A simulation of residential movement: agents of two to four groups "
                                     "on a grid whose edges wrap round (2,500 on 55 x 55 cells unless Run &gt; "
                                     "World... says otherwise), each moving in its turn to a random one of the "
                                     "best cells by how its group stands toward the neighbours there.</p>"
                                     "<p>A run is a pure function of its settings and its seed S. The random "
                                     "generator: %2. Every point where a run seeds, it seeds with S.</p>")
                          .arg(QStringLiteral(VANTIRO_VERSION), QString::fromUtf8(GeneratorDescription).toHtmlEscaped()),
                      QMessageBox::Ok, parent);
    // Replaces the Information icon with the window's own, at 64 x 64 or smaller if the icon has
    // no larger picture.
    about.setIconPixmap(about.windowIcon().pixmap(64, 64));
    new FocusRing(&about);
    about.exec();
}

}  // namespace vantiro
