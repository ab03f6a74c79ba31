#pragma once

#include <QMainWindow>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/action_table.h"
#include "ui/followed_agent.h"
#include "ui/following_views.h"
#include "ui/monotonic_clock.h"
#include "ui/movie_export_control.h"
#include "model/run_session.h"
#include "ui/run_player.h"
#include "ui/run_saves.h"
#include "ui/run_status_bar.h"
#include "model/run_settings.h"
#include "model/run_timeline.h"
#include "ui/save_folder.h"
#include "ui/timeline_navigation.h"
#include "ui/window_zoom.h"

class QAction;
class QDialog;

namespace vantiro {

class ImpactInspector;
class MeasuresWindow;
class HeldKeys;
class MainForm;

/// The program's window: the form between a menu bar and a status bar. It plays the runs that
/// "Start" begins, at the user's pace, and lets the user pause, step, stop, seed and save them
/// and choose the world they take.
class MainWindow : public QMainWindow {
public:
    explicit MainWindow(const MonotonicClock& clock);
    ~MainWindow() override;

    MainForm& Form() { return *form_; }
    RunPlayer& Player() { return player_; }
    MeasuresWindow& Measures() { return *measuresWindow_; }
    ImpactInspector& Inspector() { return *inspector_; }

    /// The seed of every later run, and of the start configuration shown before it; none for
    /// one from the clock at every Start.
    void SetSeed(std::optional<uint32_t> seed);
    std::optional<uint32_t> Seed() const { return seed_; }
    /// The world of every later run, one that WorldDialog accepted for the options on the form;
    /// only with no run going. It shows a start configuration of it at once, keeps "N Groups" at
    /// the groups it fixes and turns off the SearchDist items it has no room for.
    void SetWorld(const WorldSettings& world);
    const WorldSettings& World() const { return world_; }
    /// What keeps `world` from being the world of the next run with the options on the form.
    std::optional<std::string> WorldProblem(const WorldSettings& world) const;
    /// WindowZoom::Set for the world of the next run, and again whenever it changes; the menu
    /// follows.
    void SetZoom(Zoom zoom);
    const WindowZoom& Zooming() const { return zoom_; }
    /// Every option, the world, the pace and the seed as the program first shows them.
    void ResetOptions();
    /// The vantiro-run command that repeats the current or last run; empty before the first.
    QString RunCommand() const;
    /// The current or last run's history: how it began, its measures, what is unsaved.
    const RunSession& Session() const { return session_; }

    /// The run's moments, gone to by the menu, the timeline and the Measures window.
    TimelineNavigation& Navigation() { return navigation_; }
    /// Saves `what` to the file `path`; a message names the file and the reason when it fails.
    bool Save(RunSave what, const QString& path);
    MovieExportControl& Movie() { return movie_; }
    const MovieExportControl& Movie() const { return movie_; }
    /// The name a save proposes: the run's (RunFileStem), or "vantiro" before any, and `ending`.
    QString SuggestedName(const QString& ending) const;
    /// The folder the save dialogs open in, the last save's: the file it proposes is
    /// SuggestedName there.
    SaveFolder& Saves() { return saves_; }

    /// Asks for the file to save to ("" for none); tests answer in its place.
    std::function<QString(const QString& title, const QString& suggestedName)> ChooseFile;
    /// Shows a message about a failure; tests read it in its place.
    std::function<void(const QString& message)> Warn;
    /// Shows a dialog of the menu's (Run > World..., Run > Go to round...) and says whether it
    /// was accepted; tests fill it in its place.
    std::function<bool(QDialog& dialog)> AskDialog;
    /// Asks whether to quit though the run held would be lost ("Discard this run and quit?");
    /// tests answer in its place.
    std::function<bool()> AskDiscardRun;
    /// Called as the window closes, before anything of it is gone: the program keeps its state.
    std::function<void()> Closing;

    /// The menu bar's items, found by their names.
    const ActionTable& Actions() const { return *actions_; }
    RunStatusBar& Bar() const { return *bar_; }
    /// The agent the inspector has pinned, as the main map follows it.
    const FollowedAgent& Followed() const { return followed_; }

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildMenus();
    /// The menu bar's items, as its table (window_actions.cpp).
    std::vector<ActionRow> ActionRows();
    /// Opens or closes the view `window`; opened the first time, it is placed beside this one.
    void ShowView(QWidget* window, bool open);
    void BuildStatusBar();
    void StartRun(bool pauseAfterFirstRound);
    void StepRound();
    void ChooseRound();
    void ChooseSeed();
    void ChooseWorld();
    /// The option items the world decides: "N Groups" where it fixes the groups, SearchDist
    /// where a search would not fit it. Says whether it changed "N Groups".
    bool FitOptionsToWorld();
    void ChooseMovie();
    /// Asks for the file to save `what` to, then saves it there.
    void SaveTo(RunSave what);
    /// What a picture saved now shows: the run and its moment, or the start configuration.
    QString PictureDescription() const;
    /// Shows the state of the run in the status bar, the menu, the counters and the open views.
    void ShowRunState();
    /// The settings the world is rated by: the run's while one is going, else the next run's.
    RunSettings SettingsInForce() const;
    /// The settings the next Start runs with.
    RunSettings NextRunSettings() const { return SettingsWith(world_); }
    /// The options on the form in `world`, which may fix the groups.
    RunSettings SettingsWith(const WorldSettings& world) const;
    /// With no run going, a new start configuration on the map and an empty chart. Only when
    /// asked for or when what it is drawn from changes: a finished run's picture stays until
    /// then, however often the window is hidden and shown again.
    void ShowNewStart();
    /// The menu and the main map as the pin stands.
    void ShowFollowState();
    /// Plays at `roundsPerSecond` (0 for Full speed); the menu and the slider follow.
    void SetRate(double roundsPerSecond);
    /// The View menu's windows, each with the item that opens and closes it.
    std::array<std::pair<QAction*, QWidget*>, 2> ViewWindows() const;

    MainForm* form_;
    MeasuresWindow* measuresWindow_;
    ImpactInspector* inspector_;
    HeldKeys* heldKeys_;
    std::unique_ptr<ActionTable> actions_;
    RunStatusBar* bar_ = nullptr;
    RunPlayer player_;
    RunSession session_;
    FollowedAgent followed_{player_, *inspector_};
    std::optional<uint32_t> seed_;
    SaveFolder saves_;
    WorldSettings world_;
    TimelineNavigation navigation_;
    FollowingViews views_;
    WindowZoom zoom_{*this, *form_};
    MovieExportControl movie_;
    /// The map shows a start configuration built since the last run began.
    bool startShown_ = true;
    /// The seed of the start configuration last drawn: the chosen one, or one from the clock.
    uint32_t startSeed_ = 0;
    /// Whether a run was going when the window last showed the run's state.
    bool runGoing_ = false;
};

}  // namespace vantiro
