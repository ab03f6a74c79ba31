#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/movie_export.h"

class QAction;
class QMainWindow;
class QWidget;

namespace vantiro {

class MainForm;
class RunPlayer;
class RunSession;

/// File > Export movie for the window: the ffmpeg that movies are encoded by, the options last
/// chosen, and the export going on, during which the window's controls wait for it.
class MovieExportControl {
public:
    /// `views` wait with the window's own bars and form; `warn` tells of a movie not saved.
    MovieExportControl(QMainWindow& window, std::vector<QWidget*> views, const RunPlayer& player, const RunSession& session,
                       const MainForm& form, const std::function<void(const QString& message)>& warn);

    /// ffmpeg was found as the window opened.
    bool CanExport() const { return ffmpeg_.has_value(); }
    /// The menu item's tip: what a movie is, or why there is none.
    QString ItemTip() const;
    /// Asks for the options, then exports to `path` under a progress dialog that `quit` reaches
    /// too; whether the movie was saved.
    bool ExportAsked(const QString& path, QAction* quit);
    /// The current or last run, rounds 0 on to the moment it reached. `carryOn` hears the share
    /// done and cancels by returning false, which leaves no file.
    bool Export(const QString& path, const MovieExportOptions& options, const std::function<bool(double done)>& carryOn);
    /// Ends the export going on, if any, as its Cancel does: no file is left.
    void Stop();
    /// As the window closes: during an export, asks whether to stop it and quit (the window
    /// closes once it has ended) and says that the window stays open until then.
    bool HoldsClose();
    /// Whether the user said to quit as the export went on, which is said only once.
    bool TakeQuitSaid();

    /// The options the movie dialog shows again; the window's memory keeps them.
    const MovieExportOptions& Options() const { return options_; }
    void SetOptions(const MovieExportOptions& options) { options_ = options; }

    /// Asks for a movie's options (none when cancelled); tests answer in its place.
    std::function<std::optional<MovieExportOptions>(int32_t agents)> AskOptions;
    /// Asks whether to stop the export and quit; tests answer in its place.
    std::function<bool()> AskStop;

private:
    QMainWindow& window_;
    std::vector<QWidget*> views_;
    const RunPlayer& player_;
    const RunSession& session_;
    const MainForm& form_;
    const std::function<void(const QString& message)>& warn_;
    std::optional<std::string> ffmpeg_;
    MovieExportOptions options_;
    /// None between exports.
    MovieExportWait* wait_ = nullptr;
    /// Closed during the export and told to quit: the window closes once the export has ended,
    /// with no second question.
    bool quitAfterExport_ = false;
};

}  // namespace vantiro
