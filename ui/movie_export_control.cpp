#include "ui/movie_export_control.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QProgressDialog>
#include <QStatusBar>

#include <utility>

#include "io/movie_writer.h"
#include "io/run_movie.h"
#include "model/run_session.h"
#include "ui/focus_ring.h"
#include "ui/run_player.h"
#include "ui/view_text.h"
#include "ui/window_dialogs.h"

namespace vantiro {

MovieExportControl::MovieExportControl(QMainWindow& window, std::vector<QWidget*> views, const RunPlayer& player,
                                       const RunSession& session, const MainForm& form,
                                       const std::function<void(const QString& message)>& warn)
    : window_(window), views_(std::move(views)), player_(player), session_(session), form_(form), warn_(warn),
      ffmpeg_(FindFfmpeg()) {
    AskOptions = [this](int32_t agents) -> std::optional<MovieExportOptions> {
        MovieOptionsDialog dialog(&window_, agents, options_);
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return dialog.Options();
    };
    AskStop = [this] { return AskStopExportDialog(&window_); };
}

QString MovieExportControl::ItemTip() const {
    return ffmpeg_ ? QStringLiteral("A movie of the current or last run, round by round")
                   : QStringLiteral("Off: ") + FromView(NoFfmpegText());
}

bool MovieExportControl::ExportAsked(const QString& path, QAction* quit) {
    const std::optional<MovieExportOptions> options = AskOptions(AgentsOf(session_.Last()->Settings));
    if (!options) return false;
    options_ = *options;
    QProgressDialog progress(QStringLiteral("Writing %1...").arg(QFileInfo(path).fileName()), QStringLiteral("Cancel"), 0, 1000, &window_);
    progress.setWindowTitle(QStringLiteral("Export movie"));
    new FocusRing(&progress);
    // Not modal: the window's close box must still reach its closeEvent (Export turns the
    // window's controls off instead). Kept up to the end, while ffmpeg finishes the file.
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    progress.addAction(quit);
    // Its Cancel button, and Esc or its close box.
    QObject::connect(&progress, &QProgressDialog::canceled, &window_, [this] { Stop(); });
    QObject::connect(&progress, &QDialog::rejected, &window_, [this] { Stop(); });
    progress.show();
    progress.setValue(0);
    return Export(path, *options, [&progress](double done) {
        progress.setValue(static_cast<int>(done * 1000));
        // A dialog that is not modal leaves the events to its caller.
        QCoreApplication::processEvents();
        return !progress.wasCanceled();
    });
}

bool MovieExportControl::Export(const QString& path, const MovieExportOptions& options,
                                const std::function<bool(double done)>& carryOn) {
    const RunDriver* run = player_.Run();
    const auto& last = session_.Last();
    if (!last || run == nullptr || !ffmpeg_ || wait_ != nullptr) return false;
    const ShownRun shown{last->Settings, last->Seed, TurnsSinceStart(*run, AgentsOf(last->Settings)), run->Finished()};
    // The export runs the event loop while ffmpeg works: the window's controls wait for it, as
    // under a modal dialog, and its close box asks whether to stop it (see HoldsClose).
    std::vector<QWidget*> waiting{window_.menuBar(), window_.centralWidget(), window_.statusBar()};
    waiting.insert(waiting.end(), views_.begin(), views_.end());
    const QPointer<QWidget> focused = window_.focusWidget();
    for (QWidget* part : waiting) part->setEnabled(false);
    MovieExportWait wait;
    wait_ = &wait;
    QString error;
    const bool written = ExportRunMovie(
        path, shown, options, form_, *ffmpeg_, [&](double done) { return !wait.Stopped() && carryOn(done) && !wait.Stopped(); },
        error, [&wait](int fd, short events) { return wait.Wait(fd, events); });
    wait_ = nullptr;
    for (QWidget* part : waiting) part->setEnabled(true);
    if (focused != nullptr) focused->setFocus(Qt::OtherFocusReason);
    // A cancel is no failure: the user knows there is no file.
    if (!written && !error.isEmpty()) warn_(QStringLiteral("The movie was not saved to '%1': %2.").arg(path, error));
    if (quitAfterExport_) window_.close();
    return written;
}

void MovieExportControl::Stop() {
    if (wait_ != nullptr) wait_->Stop();
}

bool MovieExportControl::HoldsClose() {
    if (wait_ == nullptr) return false;
    if (!quitAfterExport_ && AskStop()) {
        quitAfterExport_ = true;
        Stop();
    }
    return true;
}

bool MovieExportControl::TakeQuitSaid() { return std::exchange(quitAfterExport_, false); }

}  // namespace vantiro
