// The window's menu bar as one table: each item's place, keys, deed and when it can be chosen.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include "model/setting_choices.h"
#include "ui/form.h"
#include "ui/impact_inspector.h"
#include "ui/main_window.h"
#include "ui/measures_window.h"
#include "ui/paint_box.h"
#include "ui/radio_group.h"
#include "ui/view_text.h"
#include "ui/window_dialogs.h"
#include "ui/window_placement.h"

namespace vantiro {
namespace {

// Builds a Ctrl shortcut as a key sequence, the form that the Keys lists below hold. An item with
// a further modifier, such as Copy command with Shift, spells its sequence out instead.
QKeySequence Ctrl(Qt::Key key) { return QKeySequence(Qt::CTRL | key); }

}  // namespace

// Returns the rows in menu order. Two kinds of state are mixed here: Checked is worked out now,
// from the player, the form and the zoom, so those must exist before this is called, while Enabled
// and Chosen are functions that read the window whenever they run. That is also why Chosen may use
// actions_, which this function itself never touches.
std::vector<ActionRow> MainWindow::ActionRows() {
    using Check = ActionRow::Check;
    using Name = ActionName;
    // Conditions shared by several rows. They capture the window and none of this function's
    // locals, so the copies kept in the rows stay valid after it returns, for as long as the
    // window lives.
    const auto going = [this] { return player_.CurrentState() != RunPlayer::State::Idle; };
    const auto idle = [this] { return player_.CurrentState() == RunPlayer::State::Idle; };
    const auto timeline = [this] { return navigation_.Open(); };
    const auto runBegun = [this] { return session_.Last().has_value(); };
    const QString file = QStringLiteral("&File");
    const QString run = QStringLiteral("&Run");
    const QString view = QStringLiteral("&View");
    const QString zoom = QStringLiteral("&View > &Zoom");
    // The designated initializers must keep the order in which ActionRow declares its members, or
    // the table does not compile. A member left out takes its default.
    std::vector<ActionRow> rows{
        {.Name = Name::SavePicture, .Menu = file, .Text = QStringLiteral("Save &picture..."), .Keys = {Ctrl(Qt::Key_S)},
         .Chosen = [this] { SaveTo(RunSave::Picture); }},
        {.Name = Name::SaveMapPicture, .Menu = file, .Text = QStringLiteral("Save m&ap picture..."), .Chosen = [this] { SaveTo(RunSave::MapPicture); }},
        {.Name = Name::SaveLog, .Menu = file, .Text = QStringLiteral("Save &log..."), .Chosen = [this] { SaveTo(RunSave::Log); }},
        {.Name = Name::SaveMeasures, .Menu = file, .Text = QStringLiteral("Save &measures..."), .Chosen = [this] { SaveTo(RunSave::Measures); },
         .Enabled = runBegun},
        {.Name = Name::ExportMovie, .Menu = file, .Text = QStringLiteral("Export mo&vie..."), .Chosen = [this] { ChooseMovie(); },
         .Enabled = [this] { return session_.Last().has_value() && movie_.CanExport(); }},
        {.Name = Name::Quit, .Menu = file, .Text = QStringLiteral("&Quit"), .Keys = {Ctrl(Qt::Key_Q)}, .Chosen = [this] { close(); },
         .NewSection = true},

        // A held key starts no run: its repeats would begin run after run, each wiping the last
        // one's result. A held Ctrl+R steps a run on, but starts none either (see ShowRunState).
        {.Name = Name::Start, .Menu = run, .Text = QStringLiteral("&Start"), .Keys = {Qt::Key_F5}, .Chosen = [this] { StartRun(false); },
         .Enabled = [this] { return player_.CurrentState() == RunPlayer::State::Idle || player_.LookingBack(); }, .Repeats = false},
        {.Name = Name::Pause, .Menu = run, .Text = QStringLiteral("&Pause"), .Keys = {Ctrl(Qt::Key_P)},
         .Chosen =
             [this] {
                 // One item serves three cases. A playing run is paused; a run looked back at goes
                 // on from the moment shown, through navigation_; any other is resumed by the
                 // player. Idle has no branch of its own and would fall to Resume(), so the
                 // Enabled condition has to keep it out.
                 if (player_.CurrentState() == RunPlayer::State::Playing) {
                     player_.Pause();
                 } else if (player_.LookingBack()) {
                     navigation_.ResumeFromHere();
                 } else {
                     player_.Resume();
                 }
             },
         .Enabled = going},
        {.Name = Name::Step, .Menu = run, .Text = QStringLiteral("Step one roun&d"), .Keys = {Ctrl(Qt::Key_R)}, .Chosen = [this] { StepRound(); },
         .Enabled = [this] { return player_.CurrentState() != RunPlayer::State::Playing; }},
        {.Name = Name::StepToTurn, .Menu = run, .Text = QStringLiteral("Step to its ne&xt turn"), .Keys = {Ctrl(Qt::Key_T)},
         .Chosen = [this] { if (inspector_->isVisible()) player_.StepToTurnOf(inspector_->PinnedAgent()); },
         .Enabled =
             [this] {
                 // An agent number of 0 means that none is pinned. The inspector must be visible
                 // too, as Chosen also checks, so that the run does not step for an agent the user
                 // cannot see.
                 const bool following = inspector_->PinnedAgent() != 0 && inspector_->isVisible();
                 // Unlike Step one round, this stays available while the run is playing.
                 return following && player_.CurrentState() != RunPlayer::State::Idle && !player_.LookingBack();
             }},
        {.Name = Name::Stop, .Menu = run, .Text = QStringLiteral("S&top"), .Keys = {Qt::Key_Escape},
         .Chosen =
             [this] {
                 // While a moment is being gone to, Esc gives up going there, and only that.
                 if (player_.GoingTo()) {
                     // The return after this keeps one press from doing both: the run is still
                     // there, and it takes another Esc to stop it. Enabled asks GoingTo() as well
                     // as the state, so this branch can be reached even while the player is Idle.
                     player_.CancelGoTo();
                     return;
                 }
                 // From where the run had got to, as if it had not been looked back at.
                 player_.Stop();
             },
         .Enabled = [this] { return player_.CurrentState() != RunPlayer::State::Idle || player_.GoingTo(); }},
        {.Name = Name::NewStart, .Menu = run, .Text = QStringLiteral("&New start"), .Keys = {Ctrl(Qt::Key_N)},
         .Chosen =
             [this] {
                 ShowNewStart();
                 ShowRunState();
             },
         .Enabled = idle},
        {.Name = Name::ResetOptions, .Menu = run, .Text = QStringLiteral("&Reset options"), .Chosen = [this] { ResetOptions(); }, .Enabled = idle},

        {.Name = Name::GoToRound, .Menu = run, .Text = QStringLiteral("&Go to round..."), .Keys = {Ctrl(Qt::Key_G)}, .Chosen = [this] { ChooseRound(); },
         .Enabled = timeline, .NewSection = true},
        {.Name = Name::RoundBack, .Menu = run, .Text = QStringLiteral("A round &back"), .Keys = {Ctrl(Qt::Key_Left)},
         .Chosen = [this] { navigation_.RoundBack(); }, .Enabled = timeline},
        {.Name = Name::RoundOn, .Menu = run, .Text = QStringLiteral("A round &on"), .Keys = {Ctrl(Qt::Key_Right)},
         .Chosen = [this] { navigation_.RoundOn(); }, .Enabled = timeline},
        {.Name = Name::FirstRound, .Menu = run, .Text = QStringLiteral("&First round"), .Keys = {Qt::Key_Home},
         .Chosen = [this] { navigation_.GoTo({0, 0}); }, .Enabled = timeline},
        {.Name = Name::LatestRound, .Menu = run, .Text = QStringLiteral("&Latest round"), .Keys = {Qt::Key_End},
         .Chosen = [this] { navigation_.GoTo(player_.LatestMoment()); }, .Enabled = timeline},
    };

    // A rate from the slider between the menu's paces checks none of them.
    for (std::size_t i = 0; i < PaceChoices.size(); ++i) {
        const PaceChoice& choice = PaceChoices[i];
        QString caption = FromView(choice.Caption);
        // A choice whose rate is 0 or less shows its caption alone. Otherwise the rate follows it:
        // 1 adds " (1 round/s)" and 5 adds " (5 rounds/s)".
        if (choice.RoundsPerSecond > 0) {
            caption += QStringLiteral(" (%1 %2/s)").arg(choice.RoundsPerSecond).arg(choice.RoundsPerSecond == 1 ? "round" : "rounds");
        }
        // The key follows the place in the table: index 0 gives Ctrl+1 and index 8 gives Ctrl+9.
        // The digits end there, so a tenth pace would need a key of another kind. The rate is
        // captured by value, and the mark compares the choice with the player's pace as it is now.
        rows.push_back({.Name = Name::Pace, .Menu = run + QStringLiteral(" > P&ace"), .Text = caption,
                        .Keys = {QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_1 + static_cast<int>(i)))},
                        .Chosen = [this, rate = choice.RoundsPerSecond] { SetRate(rate); }, .Checks = Check::AtMostOneOf,
                        .Checked = choice.Value == player_.CurrentPace(), .NewSection = i == 0});
    }
    // The same index picks the caption from ShapeChoices and the item of the form's group, so the
    // two must list the shapes in the same order.
    for (std::size_t i = 0; i < ShapeChoices.size(); ++i) {
        // The thin strip under the options holds the choice, as it always did.
        rows.push_back({.Name = Name::Shape, .Menu = run + QStringLiteral(" > &Impact shape"), .Text = FromView(ShapeChoices[i].Caption),
                        .Chosen = [this, i] { form_->shapeChoice->SetItemIndex(static_cast<int>(i)); }, .Checks = Check::OneOf,
                        .Checked = static_cast<int>(i) == form_->shapeChoice->ItemIndex()});
    }
    // No condition is given, so nothing here ties the seed to an idle player, as World below is
    // tied.
    rows.push_back({.Name = Name::Seed, .Menu = run, .Text = QStringLiteral("S&eed..."), .Keys = {Ctrl(Qt::Key_E)},
                    .Chosen = [this] { ChooseSeed(); }, .NewSection = true});
    rows.push_back({.Name = Name::World, .Menu = run, .Text = QStringLiteral("&World..."), .Keys = {Ctrl(Qt::Key_W)},
                    .Chosen = [this] { ChooseWorld(); }, .Enabled = idle});
    // The command text is made when the item is chosen, not when the menu is built. It needs a run
    // that has begun, which may already be over.
    rows.push_back({.Name = Name::CopyCommand, .Menu = run, .Text = QStringLiteral("&Copy command"), .Keys = {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)},
                    .Chosen = [this] { QGuiApplication::clipboard()->setText(RunCommand()); }, .Enabled = runBegun});

    // Check items: they open the window and close it again, and follow it when it is closed by
    // its own close box (see eventFilter).
    rows.push_back({.Name = Name::Measures, .Menu = view, .Text = QStringLiteral("&Measures"), .Keys = {Ctrl(Qt::Key_M)},
                    .Chosen = [this] { ShowView(measuresWindow_, actions_->Find(ActionName::Measures)->isChecked()); }, .Checks = Check::Alone});
    // Qt flips a checkable action before it reports it triggered, so isChecked() is already the
    // state wanted: true opens the view and false hides it. RecallWindow reopens views through the
    // same path by triggering these actions.
    rows.push_back({.Name = Name::Inspector, .Menu = view, .Text = QStringLiteral("&Impact inspector"), .Keys = {Ctrl(Qt::Key_I)},
                    .Chosen = [this] { ShowView(inspector_, actions_->Find(ActionName::Inspector)->isChecked()); }, .Checks = Check::Alone});
    for (std::size_t i = 0; i < ZoomChoices.size(); ++i) {
        const ZoomChoice& choice = ZoomChoices[i];
        // Just the natural size has a key, Ctrl+0; the other choices get an empty list.
        rows.push_back({.Name = Name::Zoom, .Menu = zoom, .Text = FromView(choice.Caption),
                        .Keys = choice.Value == Zoom::Natural ? QList<QKeySequence>{Ctrl(Qt::Key_0)} : QList<QKeySequence>{},
                        .Chosen = [this, value = choice.Value] { SetZoom(value); }, .Checks = Check::OneOf,
                        .Checked = choice.Value == zoom_.Chosen(), .NewSection = i == 0});
    }
    // Ctrl++ wants Shift on most keyboards; Ctrl+= is the same key without it.
    rows.push_back({.Name = Name::ZoomIn, .Menu = zoom, .Text = QStringLiteral("Zoom &in"), .Keys = {Ctrl(Qt::Key_Plus), Ctrl(Qt::Key_Equal)},
                    .Chosen = [this] { if (const auto next = zoom_.Beyond(1)) SetZoom(*next); }, .NewSection = true});
    // Beyond() gives an optional, so when there is no further zoom in that direction the item does
    // nothing. Zoom in does the same with 1.
    rows.push_back({.Name = Name::ZoomOut, .Menu = zoom, .Text = QStringLiteral("Zoom &out"), .Keys = {Ctrl(Qt::Key_Minus)},
                    .Chosen = [this] { if (const auto next = zoom_.Beyond(-1)) SetZoom(*next); }});

    // The key table is asked for when the dialog opens, by which time the actions exist.
    rows.push_back({.Name = Name::Keys, .Menu = QStringLiteral("&Help"), .Text = QStringLiteral("&Keys"), .Chosen = [this] { ShowKeysDialog(this, actions_->KeyTable()); }});
    rows.push_back({.Name = Name::About, .Menu = QStringLiteral("&Help"), .Text = QStringLiteral("&About"), .Chosen = [this] { ShowAboutDialog(this); }});
    return rows;
}

// Opens or hides one of the view windows. A view without a position of its own is first placed
// clear of this window, its map and the other open views, as far as PlaceBeside finds room; that
// may shrink another view.
void MainWindow::ShowView(QWidget* window, bool open) {
    if (!open) {
        // Hiding leaves the position and WA_Moved as they are, so the next opening skips the
        // placing and the view returns to where it was. A geometry restored from the settings sets
        // the attribute too.
        window->hide();
        return;
    }
    // The first time beside this window, where the screen has room, and never over its map
    // wherever the form is scrolled.
    if (!window->testAttribute(Qt::WA_Moved)) {
        // The cast is not checked at run time: the central widget has to stay the scroll area that
        // holds the form.
        const auto* area = static_cast<QScrollArea*>(centralWidget());
        const QScrollBar* across = area->horizontalScrollBar();
        const QScrollBar* down = area->verticalScrollBar();
        // With no screen known the rectangle is empty, and PlaceBeside then puts the view to this
        // window's right. The map counts as the whole stretch it can cover by scrolling. Shown at
        // y 300 with the bar at 100 of 0 to 400, its top can lie anywhere from 400 down to 0; the
        // union of both ends is then cut to this window's frame.
        ViewRoom room{this->screen() ? this->screen()->availableGeometry() : QRect(), frameGeometry(),
                      WhereverScrolled(QRect(form_->mapBox->mapToGlobal(QPoint(0, 0)), form_->mapBox->size()),
                                       QPoint(across->value(), down->value()), QPoint(across->minimum(), down->minimum()),
                                       QPoint(across->maximum(), down->maximum()), frameGeometry()),
                      {}};
        // Placed by its frame, which it does not have yet: the window manager will give it one
        // like this window's, whose title bar must stay on the screen.
        const QRect outer = frameGeometry();
        const QRect inner = geometry();
        // With the outer corner at (100, 100) and the inner one at (104, 130), the left margin is
        // 4 and the top one 30.
        const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                             outer.bottom() - inner.bottom());
        // Whatever is not the measures window is taken for the inspector, so a third view would
        // need a case here.
        const auto leastOf = [this](const QWidget* shown) {
            return shown == measuresWindow_ ? MeasuresWindow::Least : ImpactInspector::Least;
        };
        // Filled in step with room.Others: the same index must mean the same view in both, since
        // the result is read back by index below.
        std::vector<QWidget*> others;
        for (const auto& [otherAction, other] : ViewWindows()) {
            // Hidden views take no room, and the view being placed must not keep itself off.
            if (other == window || !other->isVisible()) continue;
            others.push_back(other);
            room.Others.push_back({other->frameGeometry(), leastOf(other).grownBy(frame)});
        }
        // The larger of the two in each direction: 300 x 500 with a hint of 400 x 300 gives 400 x
        // 500.
        const QSize size = window->size().expandedTo(window->sizeHint());
        const ViewPlace place = PlaceBeside(room, size.grownBy(frame), leastOf(window).grownBy(frame));
        // Placing works in frames, while setGeometry takes the area inside one, so the margins
        // added to the size come off again.
        window->setGeometry(place.Place.marginsRemoved(frame));
        // Another view shrunk to share its place with this one.
        for (std::size_t i = 0; i < others.size(); ++i) {
            // A view whose place came back unchanged is left alone, so it is not moved for
            // nothing.
            if (place.Others[i] != room.Others[i].Frame) others[i]->setGeometry(place.Others[i].marginsRemoved(frame));
        }
    }
    // Shown only after it is placed, so that it does not appear elsewhere first. Refresh() comes
    // last, when isVisible() already reports the view as open.
    window->show();
    window->raise();
    views_.Refresh();
}

}  // namespace vantiro
