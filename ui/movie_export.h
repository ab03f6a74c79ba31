#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>
#include <functional>

#include "io/movie_writer.h"
#include "model/run_settings.h"

class QCheckBox;
class QEventLoop;
class QRadioButton;
class QSpinBox;

namespace vantiro {

class MainForm;

/// A run the window has shown, as a movie needs it: runs are exact, so its settings and seed
/// play it again, up to the turns it had reached.
struct ShownRun {
    RunSettings Settings;
    uint32_t Seed = 0;
    int64_t Turns = 0;
    /// It had ended there (finished, or stopped at the end of a round), not paused.
    bool Ended = false;
};

/// What File > Export movie asks besides the file.
struct MovieExportOptions {
    int FramesPerSecond = DefaultFramesPerSecond;
    /// Turns between two frames; 0 for a frame per round.
    int32_t EveryTurns = 0;
    /// The whole form (map, chart, counters, log) instead of the map alone.
    bool WholeForm = false;
};

/// Writes the movie of `run`, rounds 0 on to the moment it reached, to `path` (its format from
/// the extension) with `ffmpeg`: the map alone at the window's scale, or the whole form as
/// `shownForm` shows its options, played again in a form of its own. Only into a file, as the
/// window's saves: a pipe or a device is refused before anything waits on opening it. `carryOn` hears the
/// share done (0 to 1) after every frame and cancels by returning false, which leaves no file
/// and `error` empty; so does `wait` giving up (see MovieWait). False with `error` when the
/// movie cannot be made.
bool ExportRunMovie(const QString& path, const ShownRun& run, const MovieExportOptions& options, const MainForm& shownForm,
                    const std::string& ffmpeg, const std::function<bool(double done)>& carryOn, QString& error,
                    const MovieWait& wait = {});

/// The waits of an export for ffmpeg, spent in the event loop: the window stays live however
/// long ffmpeg takes, and Stop ends the wait, and with it the export, at once.
class MovieExportWait {
public:
    MovieExportWait() = default;
    MovieExportWait(const MovieExportWait&) = delete;
    MovieExportWait& operator=(const MovieExportWait&) = delete;

    /// A MovieWait: runs the event loop until `fd` is ready for `events` or Stop is called.
    bool Wait(int fd, short events);
    void Stop();
    bool Stopped() const { return stopped_; }

private:
    QEventLoop* loop_ = nullptr;
    bool stopped_ = false;
};

/// Asks for the frames a second, a frame per round or every k turns, and the map or the form.
class MovieOptionsDialog : public QDialog {
public:
    /// Shows `shown`, the options last chosen.
    MovieOptionsDialog(QWidget* parent, int32_t agents, const MovieExportOptions& shown = {});
    MovieExportOptions Options() const;

    QSpinBox* FramesPerSecondChoice;
    QRadioButton* PerRoundChoice;
    QRadioButton* EveryTurnsChoice;
    QSpinBox* TurnsChoice;
    QRadioButton* MapAloneChoice;
    QRadioButton* WholeFormChoice;
};

/// The file dialog's filter for movies: every format, then each apart.
QString MovieFileFilter();

}  // namespace vantiro
