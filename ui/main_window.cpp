#include "ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPainter>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QStatusBar>

#include <algorithm>
#include <cassert>

#include "ui/focus_ring.h"
#include "ui/followed_agent.h"
#include "ui/form.h"
#include "ui/held_keys.h"
#include "ui/impact_inspector.h"
#include "ui/map_view.h"
#include "ui/measures_window.h"
#include "ui/paint_box.h"
#include "ui/radio_group.h"
#include "model/random_source.h"
#include "ui/round_dialog.h"
#include "model/run_command_line.h"
#include "ui/run_file_name.h"
#include "ui/run_status_bar.h"
#include "ui/seed_dialog.h"
#include "model/setting_choices.h"
#include "ui/timeline_bar.h"
#include "ui/view_text.h"
#include "ui/world_caption.h"
#include "ui/window_dialogs.h"
#include "ui/world_dialog.h"

namespace vantiro {
namespace {

/// The form's scrolling area. It brings into view the control that the user's Tab reaches, but
/// not one that takes the focus from a control that has just been disabled ("Start" as a run
/// begins): the form stays where the user scrolled it.
class FormArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

protected:
    bool focusNextPrevChild(bool next) override {
        if (const QWidget* leaving = focusWidget(); leaving != nullptr && !leaving->isEnabled()) {
            return QWidget::focusNextPrevChild(next);
        }
        return QScrollArea::focusNextPrevChild(next);
    }
};

}  // namespace

MainWindow::MainWindow(const MonotonicClock& clock)
    : form_(new MainForm(this)),
      measuresWindow_(new MeasuresWindow(this)),
      inspector_(new ImpactInspector(this)),
      heldKeys_(new HeldKeys(this)),
      player_(*form_, clock),
      navigation_(player_, session_, *form_, followed_, [this] { return !startShown_; }),
      views_(*measuresWindow_, *inspector_, player_, session_, navigation_, clock, [this] { return SettingsInForce(); }),
      movie_(*this, {measuresWindow_, inspector_}, player_, session_, *form_, Warn) {
    setWindowTitle(QStringLiteral("Vantiro 2021"));
    qApp->installEventFilter(heldKeys_);
    // The form keeps its size between the bars; on a screen too small for it (or one scaled up)
    // the window shrinks to the screen and the form scrolls, rather than falling off its edge.
    auto* formArea = new FormArea(this);
    formArea->setFrameShape(QFrame::NoFrame);
    formArea->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    formArea->setWidget(form_);
    // The keyboard goes from control to control of the form, which the area scrolls into view;
    // the area itself would be a stop that shows nothing.
    formArea->setFocusPolicy(Qt::NoFocus);
    setCentralWidget(formArea);
    BuildMenus();
    BuildStatusBar();
    move(71, 87);
    // Sized as a zoom of 100 % sizes it: on a screen too small, with room for the scroll bars.
    SetZoom(Zoom::Natural);

    form_->StartClicked = [this] { StartRun(false); };
    player_.Shown = [this] { ShowRunState(); };
    player_.RoundPlayed = [this](int32_t round) {
        session_.RoundEnded(round, form_->LogLines());
        followed_.RoundEnded(round);
    };
    player_.MomentReached = [this] { navigation_.ShowChartAndLogOfMoment(); };
    player_.GoToProgressed = [this] { bar_->RunStatus->setText(navigation_.GoToText()); };
    bar_->Timeline->Chosen = [this](int32_t round) { navigation_.GoToRound(round); };
    measuresWindow_->RoundClicked = [this](int32_t round) { navigation_.GoToRound(round); };
    form_->shapeChoice->OnChosen([this](int item) { actions_->Find(ActionName::Shape, static_cast<std::size_t>(item))->setChecked(true); });
    // With no run going, the options rate the world the inspector shows.
    for (RadioGroup* option : {form_->decayChoice, form_->shapeChoice, form_->searchChoice}) {
        option->OnChosen([this](int) { views_.Refresh(); });
    }
    // The start configuration shown is one of the options chosen: the groups decide its make-up.
    for (RadioGroup* option : {form_->groupCountChoice, form_->discriminationChoice}) {
        option->OnChosen([this](int) {
            ShowNewStart();
            ShowRunState();
        });
    }
    // The main map can be pointed at too.
    form_->mapBox->OnPointer([this](std::optional<QPoint> at) {
        const MapScale scale(player_.World().Rows(), player_.World().Cols());
        if (inspector_->isVisible()) inspector_->Hover(at ? scale.CellAt(*at) : std::nullopt);
    });
    form_->mapBox->Clicked = [this](QPoint at) {
        const MapScale scale(player_.World().Rows(), player_.World().Cols());
        if (const auto cell = scale.CellAt(at); cell && inspector_->isVisible()) inspector_->Click(*cell);
    };
    form_->mapBox->Overlay = [this](QPainter& painter) { followed_.DrawMarks(painter, *form_->mapBox); };
    inspector_->PinChanged = [this] {
        followed_.Trace(!startShown_);
        ShowFollowState();
        // A mark let go is drawn over too.
        form_->mapBox->update();
    };
    connect(measuresWindow_->SavePictureButton, &QPushButton::clicked, this, [this] { SaveTo(RunSave::MeasuresPicture); });
    connect(measuresWindow_->SaveMeasuresButton, &QPushButton::clicked, actions_->Find(ActionName::SaveMeasures), &QAction::trigger);
    connect(inspector_->SavePictureButton, &QPushButton::clicked, this, [this] { SaveTo(RunSave::InspectorPicture); });
    // The menu's keys work whatever has the focus, ahead of the text fields' own keys, and so
    // in the other windows ahead of whatever their controls would make of them.
    for (QWidget* field : std::initializer_list<QWidget*>{form_->roundCounter, form_->turnCounter, form_->runLog}) {
        field->installEventFilter(this);
    }
    for (QWidget* window : std::initializer_list<QWidget*>{this, measuresWindow_, inspector_}) new FocusRing(window);
    for (QWidget* view : std::initializer_list<QWidget*>{measuresWindow_, inspector_}) {
        view->installEventFilter(this);
        for (QWidget* control : view->findChildren<QWidget*>()) control->installEventFilter(this);
    }

    ChooseFile = [this](const QString& title, const QString& suggestedName) { return AskSaveFile(this, title, suggestedName); };
    // The dialogs too mark the control with the focus, as this window does.
    Warn = [this](const QString& message) { ShowWarning(this, message); };
    AskDialog = [](QDialog& dialog) { return dialog.exec() == QDialog::Accepted; };
    AskDiscardRun = [this] { return AskDiscardRunDialog(this); };
    // Movies are encoded by the ffmpeg program; without it the item is off and says why.
    actions_->Find(ActionName::ExportMovie)->setToolTip(movie_.ItemTip());
    actions_->Find(ActionName::ExportMovie)->setStatusTip(movie_.ItemTip());

    ShowNewStart();
    ShowRunState();
}

MainWindow::~MainWindow() { player_.Abandon(); }

void MainWindow::BuildMenus() {
    actions_ = std::make_unique<ActionTable>(*menuBar(), ActionRows());
    actions_->MenuOf(QStringLiteral("&File"))->setToolTipsVisible(true);
}

void MainWindow::BuildStatusBar() {
    bar_ = new RunStatusBar(player_.Rate(), this);
    setStatusBar(bar_);
    connect(bar_->PaceSlider, &QSlider::valueChanged, this, [this](int position) {
        if (PositionOf(player_.Rate()) != position) SetRate(RateAt(position));
    });
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::FontChange) bar_->SizeTexts();
}

void MainWindow::SetSeed(std::optional<uint32_t> seed) {
    seed_ = seed;
    // The start configuration shown before a run comes from the run's seed.
    ShowNewStart();
    ShowRunState();
}

QString MainWindow::RunCommand() const { return QString::fromStdString(session_.Command()); }

void MainWindow::StartRun(bool pauseAfterFirstRound) {
    if (heldKeys_->Repeating()) return;
    // Looking back, "Start" is "Resume from here".
    if (player_.LookingBack()) {
        navigation_.ResumeFromHere();
        return;
    }
    if (player_.CurrentState() != RunPlayer::State::Idle) return;
    const RunSettings settings = NextRunSettings();
    const uint32_t seed = seed_ ? *seed_ : MersenneSource::ClockSeed();
    form_->LogRunCommand(ReproducingCommand(settings, seed));
    session_.Begin(seed, !seed_, settings, form_->LogLines());
    startShown_ = false;
    form_->SetRunGoing(true);
    const int32_t followed = inspector_->PinnedAgent();
    const std::optional<CellPos> followedAt = inspector_->Pinned();
    player_.Start(settings, seed, &session_.Recorder(), pauseAfterFirstRound);
    // The agent pinned on the start shown is this run's only when the run starts from that
    // start (a chosen seed): otherwise the number is another agent's.
    if (followed != 0 && inspector_->Pinned() != followedAt) {
        inspector_->Unpin();
    } else {
        followed_.Trace(!startShown_);
    }
}

void MainWindow::StepRound() {
    // Looking back, a step goes a round on through what was played.
    if (player_.LookingBack()) {
        actions_->Find(ActionName::RoundOn)->trigger();
    } else if (player_.CurrentState() == RunPlayer::State::Idle) {
        StartRun(true);
    } else {
        player_.StepRound();
    }
}

void MainWindow::ChooseRound() {
    if (!navigation_.Open()) return;
    RoundDialog dialog(player_.MomentShown(), player_.LatestMoment(), player_.World().Agents(), this);
    if (AskDialog(dialog)) navigation_.GoTo(dialog.Moment());
}

void MainWindow::ChooseSeed() {
    // The last run's seed is offered, so that it can be run again.
    const auto& last = session_.Last();
    SeedDialog dialog(seed_ ? seed_ : last ? std::optional<uint32_t>(last->Seed) : std::nullopt, this);
    if (dialog.exec() == QDialog::Accepted) SetSeed(dialog.Seed());
}

void MainWindow::ChooseWorld() {
    if (player_.CurrentState() != RunPlayer::State::Idle) return;
    WorldDialog dialog(NextRunSettings(), this);
    if (AskDialog(dialog)) SetWorld(dialog.Settings().World);
}

void MainWindow::SetWorld(const WorldSettings& world) {
    assert(player_.CurrentState() == RunPlayer::State::Idle);
    world_ = world;
    // A change of "N Groups" that the world brings about shows its start already.
    if (!FitOptionsToWorld()) ShowNewStart();
    ShowRunState();
    // Another world may have cells of another size, which Fit rounds to.
    if (zoom_.Chosen() == Zoom::Fit) SetZoom(Zoom::Fit);
}

void MainWindow::SetZoom(Zoom zoom) {
    actions_->Find(ActionName::Zoom, static_cast<std::size_t>(zoom))->setChecked(true);
    zoom_.Set(zoom, world_);
}

bool MainWindow::FitOptionsToWorld() {
    RadioGroup* groups = form_->groupCountChoice;
    const std::optional<uint8_t> fixed = GroupsFixedBy(world_);
    // Kept in step, so that the form shows the groups the runs have.
    const bool groupsChanged = fixed && groups->ItemIndex() != *ItemOfValue(GroupChoices, *fixed);
    if (groupsChanged) groups->SetItemIndex(*ItemOfValue(GroupChoices, *fixed));
    for (std::size_t i = 0; i < GroupChoices.size(); ++i) {
        groups->Item(static_cast<int>(i))->setEnabled(!fixed || GroupChoices[i].Value == *fixed);
    }
    groups->setToolTip(!fixed ? QString()
                       : world_.Start
                           ? QStringLiteral("The start map fixes %1 groups: Run > World... changes it").arg(*fixed)
                           : QStringLiteral("The world's shares %1 fix %2 groups: Run > World... changes them")
                                 .arg(QString::fromStdString(SharesText(world_.Shares, *fixed)))
                                 .arg(*fixed));

    RadioGroup* search = form_->searchChoice;
    RunSettings settings = NextRunSettings();
    bool allFit = true;
    for (std::size_t i = 0; i < SearchChoices.size(); ++i) {
        settings.Search = SearchChoices[i].Value;
        const auto problem = SettingsProblem(settings);
        const bool fits = !problem || problem->Key != SettingKey::Search;
        search->Item(static_cast<int>(i))->setEnabled(fits);
        allFit = allFit && fits;
    }
    // The world dialog takes no world that the chosen search does not fit.
    assert(search->Item(search->ItemIndex())->isEnabled());
    search->setToolTip(allFit ? QString()
                              : QStringLiteral("A search wider than (the smaller side - 1) / 2 does not fit the world's "
                                               "%1 x %2 cells")
                                    .arg(RowsOf(settings))
                                    .arg(ColsOf(settings)));
    return groupsChanged;
}

void MainWindow::ShowRunState() {
    const RunPlayer::State state = player_.CurrentState();
    const RunDriver* run = player_.Run();
    const bool going = state != RunPlayer::State::Idle;
    if (going != runGoing_) {
        runGoing_ = going;
        heldKeys_->Spend();
    }
    form_->SetRunGoing(going);
    form_->ShowTurnCounter();

    QString text = QStringLiteral("Ready");
    if (startShown_) {
        // A start configuration on the map: the last run's end is no longer what is shown.
    } else if (player_.GoingTo()) {
        text = navigation_.GoToText();
    } else if (player_.LookingBack()) {
        const RunMoment shown = player_.MomentShown();
        text = QStringLiteral("Round %1").arg(shown.Round);
        if (navigation_.RoundsEnded(shown) != shown.Round) text += QStringLiteral(", turn %1,").arg(shown.Turn);
        text += QStringLiteral(" of %1 shown").arg(player_.LatestMoment().Round);
    } else if (state == RunPlayer::State::Playing) {
        text = QStringLiteral("Round %1 of %2").arg(std::max(1, run->Round())).arg(run->Settings().RoundLimit);
        // A run that cannot keep its pace says what it reaches.
        if (const std::optional<double> reached = player_.RoundsPerSecondReached()) {
            text += QStringLiteral(", %1 rounds/s reached").arg(*reached, 0, 'f', 1);
        }
    } else if (state == RunPlayer::State::Paused) {
        text = QStringLiteral("Paused at round %1, turn %2").arg(run->Round()).arg(run->TurnsPlayed());
    } else if (run != nullptr && run->Finished()) {
        const RunOutcome outcome = run->Outcome();
        // A stopped run is the run of its rounds played: its command says so, and repeats it.
        if (outcome.Reason == StopReason::Stopped && session_.SetRoundLimit(outcome.RoundsPlayed)) {
            form_->ReviseRunCommand(session_.Command());
        }
        text = QStringLiteral("Finished after %1 %2: %3")
                   .arg(outcome.RoundsPlayed)
                   .arg(outcome.RoundsPlayed == 1 ? QStringLiteral("round") : QStringLiteral("rounds"))
                   .arg(FromView(StopReasonText(outcome.Reason)));
    }
    bar_->RunStatus->setText(text);
    bar_->ShowPace(player_.Rate());
    bar_->ShowWorld(NextRunSettings());
    if (const auto& last = session_.Last(); last && !startShown_) {
        bar_->ShowSeed(last->Seed, last->SeedFromClock, RunCommand());
    } else {
        bar_->ShowSeed(startSeed_, !seed_,
                       seed_ ? QStringLiteral("The start shown is the next run's")
                             : QStringLiteral("The seed of the start shown; each run takes a new seed from the clock"));
    }

    const bool lookingBack = player_.LookingBack();
    form_->ShowResume(lookingBack);
    actions_->Find(ActionName::Start)->setText(lookingBack ? QStringLiteral("Res&ume from here") : QStringLiteral("&Start"));
    const bool timeline = navigation_.Open();
    bar_->Timeline->setEnabled(timeline);
    // The handle stays where it was put while the run plays its way there.
    const RunMoment aim = timeline ? player_.GoingTo().value_or(player_.MomentShown()) : RunMoment{};
    bar_->Timeline->ShowRounds(aim.Round, timeline ? player_.LatestMoment().Round : 0);
    // Busy but not blocked: the window still takes the menu, the keys and the pointer.
    if (player_.GoingTo()) {
        setCursor(Qt::BusyCursor);
    } else {
        unsetCursor();
    }
    actions_->Enable();
    actions_->Find(ActionName::Pause)->setText(state == RunPlayer::State::Paused ? QStringLiteral("&Resume") : QStringLiteral("&Pause"));
    if (QAction* step = actions_->Find(ActionName::Step); step->autoRepeat() != going) step->setAutoRepeat(going);
    ShowFollowState();
    measuresWindow_->SaveMeasuresButton->setEnabled(session_.Last().has_value());
    views_.Refresh();
}

RunSettings MainWindow::SettingsInForce() const {
    const RunDriver* run = player_.Run();
    return player_.CurrentState() != RunPlayer::State::Idle || player_.LookingBack() ? run->Settings()
                                                                                      : NextRunSettings();
}

RunSettings MainWindow::SettingsWith(const WorldSettings& world) const {
    RunSettings settings = form_->CurrentSettings();
    settings.World = world;
    if (const auto fixed = GroupsFixedBy(world)) settings.GroupCount = *fixed;
    return settings;
}

std::optional<std::string> MainWindow::WorldProblem(const WorldSettings& world) const {
    const RunSettings settings = SettingsWith(world);
    if (const auto problem = SettingsProblem(settings)) return problem->Reason;
    if (!SettingsInRange(settings)) return std::string("a setting out of its range");
    return std::nullopt;
}

void MainWindow::ResetOptions() {
    if (player_.CurrentState() != RunPlayer::State::Idle) return;
    world_ = WorldSettings{};
    FitOptionsToWorld();
    for (RadioGroup* option : form_->findChildren<RadioGroup*>()) option->SetItemIndex(option->DefaultItem());
    form_->variableThresholdBox->setChecked(false);
    SetRate(ChoiceOf(Pace::Normal).RoundsPerSecond);
    SetSeed(std::nullopt);
    // The zoom is how the window is looked at, not an option of the runs: it stays, and Fit
    // follows the default world's cells.
    if (zoom_.Chosen() == Zoom::Fit) SetZoom(Zoom::Fit);
}

void MainWindow::ShowNewStart() {
    if (player_.CurrentState() != RunPlayer::State::Idle) return;
    // Drawn from a seed of its own when runs take theirs from the clock, so that the status bar
    // can say which start it is.
    startSeed_ = seed_ ? *seed_ : MersenneSource::ClockSeed();
    player_.SetStartSeed(startSeed_);
    // The log as it is: the run looked back at is no longer shown.
    form_->ShowLogLines(std::nullopt);
    // Its agents are others: the one followed is gone.
    inspector_->Unpin();
    player_.ShowStart(NextRunSettings());
    startShown_ = true;
    followed_.Forget();
}

void MainWindow::ShowFollowState() {
    actions_->Enable(ActionName::StepToTurn);
    if (inspector_->Pinned()) form_->mapBox->update();
}

void MainWindow::SaveTo(RunSave what) {
    const RunSaveName name = NameOf(what);
    const QString suggestedName = SuggestedName(name.Ending);
    QString path = ChooseFile(name.Title, saves_.Proposal(suggestedName));
    if (path.isEmpty()) return;
    // A name typed without an extension gets the one of its type, as the filter offered it.
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".") + QFileInfo(suggestedName).suffix();
    if (Save(what, path)) saves_.Saved(path);
}

void MainWindow::ChooseMovie() {
    QString path = ChooseFile(QStringLiteral("Export movie"), saves_.Proposal(SuggestedName(QStringLiteral(".mp4"))));
    if (path.isEmpty()) return;
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".mp4");
    if (movie_.ExportAsked(path, actions_->Find(ActionName::Quit))) saves_.Saved(path);
}

QString MainWindow::SuggestedName(const QString& ending) const {
    // Named after the run shown; before any, or once a new start has taken its place, plainly.
    const RunDriver* run = player_.Run();
    const auto& last = session_.Last();
    if (!last || startShown_ || run == nullptr) return QStringLiteral("vantiro") + ending;
    const int32_t rounds = run->Finished() ? run->Outcome().RoundsPlayed : run->Round();
    return QString::fromStdString(RunFileStem(last->Settings, last->Seed, rounds)) + ending;
}

QString MainWindow::PictureDescription() const {
    const RunDriver* run = player_.Run();
    if (session_.Last() && !startShown_ && run != nullptr) {
        return RunCommand() + QStringLiteral(" (round %1, turn %2)").arg(run->Round()).arg(run->TurnsPlayed());
    }
    return seed_ ? QStringLiteral("The start configuration of seed %1").arg(*seed_) : QStringLiteral("A start configuration");
}

bool MainWindow::Save(RunSave what, const QString& path) {
    std::string content;
    switch (what) {
    case RunSave::Picture:
        content = PngFile(NaturalFormPicture(*form_, *static_cast<QScrollArea*>(centralWidget()), zoom_.Factor()), PictureDescription());
        break;
    case RunSave::MapPicture: content = PngFile(form_->MapPicture(), PictureDescription()); break;
    case RunSave::MeasuresPicture: content = PngFile(measuresWindow_->Picture(), PictureDescription()); break;
    case RunSave::InspectorPicture: content = PngFile(inspector_->grab().toImage(), PictureDescription()); break;
    case RunSave::Log: content = LogFile(form_->runLog->toPlainText()); break;
    case RunSave::Measures: content = MeasuresFile(session_.Measures()); break;
    }
    if (const std::optional<std::string> error = WriteWholeFile(path, content)) {
        Warn(QStringLiteral("The %1 was not saved to '%2': %3.").arg(KindOf(what), path, QString::fromStdString(*error)));
        return false;
    }
    // The whole log of a run that has ended: nothing of it is lost when the window closes.
    if (what == RunSave::Log) session_.LogSaved(player_.CurrentState() == RunPlayer::State::Idle && !player_.LookingBack());
    return true;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // A movie export is asked about first; it ends, leaving no file, before the window closes.
    if (movie_.HoldsClose()) {
        event->ignore();
        return;
    }
    // "End", the close box and Ctrl+Q are a key or a click away from any moment: a run that
    // would be lost is lost only when the user says so, and once is enough (Quit to stopping
    // the export said it too).
    if (!movie_.TakeQuitSaid() && session_.WouldBeLost(player_.CurrentState() != RunPlayer::State::Idle) && !AskDiscardRun()) {
        event->ignore();
        return;
    }
    if (Closing) Closing();
    // The program ends: the run goes where it is, with no further line.
    player_.Abandon();
    event->accept();
}

void MainWindow::SetRate(double roundsPerSecond) {
    player_.SetRate(roundsPerSecond);
    const std::optional<Pace> menuPace = player_.CurrentPace();
    for (std::size_t i = 0; i < PaceChoices.size(); ++i) actions_->Find(ActionName::Pace, i)->setChecked(menuPace == PaceChoices[i].Value);
    const QSignalBlocker quiet(bar_->PaceSlider);
    bar_->PaceSlider->setValue(PositionOf(roundsPerSecond));
}

std::array<std::pair<QAction*, QWidget*>, 2> MainWindow::ViewWindows() const {
    return {{{actions_->Find(ActionName::Measures), measuresWindow_}, {actions_->Find(ActionName::Inspector), inspector_}}};
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide) {
        for (const auto& [action, window] : ViewWindows()) {
            if (watched == window) action->setChecked(event->type() == QEvent::Show);
        }
        // The pin is the inspector's: its marks and its step come and go with it.
        if (watched == inspector_) ShowFollowState();
    }
    if (event->type() == QEvent::ShortcutOverride) {
        // A text field would take these keys for itself; the menu's come first.
        const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
        for (const QAction* action : findChildren<QAction*>()) {
            if (action->shortcuts().contains(pressed)) {
                event->ignore();
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace vantiro
