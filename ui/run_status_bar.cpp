#include "ui/run_status_bar.h"

#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QSlider>

#include <algorithm>
#include <optional>

#include "model/run_settings.h"
#include "ui/run_pace.h"
#include "ui/timeline_bar.h"
#include "ui/view_text.h"
#include "ui/world_caption.h"

namespace vantiro {
namespace {

/// The pace as the status bar names it: the menu's name for the rate, else the rate itself.
/// What a run reaches when it cannot keep it goes into the run's status, so that the pace's
/// room is that of its longest name.
QString PaceText(double roundsPerSecond) {
    const std::optional<Pace> menuPace = PaceOfRate(roundsPerSecond);
    // Two figures tell the slider's rates apart; 100 is written out, not as 1e+02.
    return QStringLiteral("Pace: ") +
           (menuPace ? FromView(ChoiceOf(*menuPace).Caption)
                     : QStringLiteral("%1 rounds/s").arg(roundsPerSecond, 0, 'g', roundsPerSecond >= 100 ? 3 : 2));
}

/// `count` times the digit that is widest in `metrics`: the widest number of that many digits.
QString WidestDigits(const QFontMetrics& metrics, std::size_t count) {
    QChar widest = QLatin1Char('0');
    for (char digit = '1'; digit <= '9'; ++digit) {
        if (metrics.horizontalAdvance(QLatin1Char(digit)) > metrics.horizontalAdvance(widest)) widest = QLatin1Char(digit);
    }
    return QString(static_cast<qsizetype>(count), widest);
}

/// The seed, in figures, as the status bar names it.
QString SeedText(const QString& seed, bool fromClock) {
    return QStringLiteral("Seed %1%2").arg(seed, fromClock ? QStringLiteral(" (clock)") : QString());
}

}  // namespace

RunStatusBar::RunStatusBar(double roundsPerSecond, QWidget* parent)
    : QStatusBar(parent) {
    // Made in the order the keyboard's focus passes them.
    RunStatus = new ElidingLabel(this);
    PaceStatus = new QLabel(this);
    WorldStatus = new ElidingLabel(this);
    SeedStatus = new QLabel(this);
    Timeline = new TimelineBar(this);
    Timeline->setToolTip(QStringLiteral("The rounds of the run: click or drag to show one (Home, End, Ctrl+Left, "
                                        "Ctrl+Right, Ctrl+G)"));
    // The run's status takes the room the others leave, whatever its text says, and ends in "…"
    // where that is too little: its text never moves what lies right of it.
    RunStatus->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    addWidget(RunStatus, 1);
    // The world's caption takes the room it needs before the run's status does, and gives way
    // (down to its "…") only where the bar is too short for the parts right of it. Left of the
    // parts of fixed width, it moves none of them as it shows or hides.
    WorldStatus->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    addWidget(WorldStatus);
    // Shown for a world other than the default only.
    WorldStatus->hide();
    // The timeline asks for a width where a round can be picked (see TimelineBar::sizeHint),
    // and gives way as the world's caption does on a short bar.
    Timeline->setMinimumWidth(48);
    addPermanentWidget(Timeline);
    PaceSlider = new QSlider(Qt::Horizontal, this);
    PaceSlider->setRange(0, FullSpeedPosition);
    PaceSlider->setPageStep(SliderSteps / 10);
    PaceSlider->setFixedWidth(72);
    PaceSlider->setValue(PositionOf(roundsPerSecond));
    PaceSlider->setFocusPolicy(Qt::NoFocus);
    PaceSlider->setToolTip(QStringLiteral("Speed: %1 to %2 rounds a second, Full speed at the right end")
                               .arg(SlowestRate)
                               .arg(FastestRate));
    addPermanentWidget(PaceSlider);
    addPermanentWidget(PaceStatus);
    addPermanentWidget(SeedStatus);
    SizeTexts();
}

void RunStatusBar::ShowPace(double roundsPerSecond) { PaceStatus->setText(PaceText(roundsPerSecond)); }

void RunStatusBar::ShowWorld(const RunSettings& next) {
    // In short in the bar, whole in its tooltip (two worlds may share the short form).
    const QString world = WorldCaption(next);
    if (const QString tip = world + QStringLiteral("\nThe world of every later run: Run > World... changes it");
        tip != WorldStatus->toolTip()) {
        const QString compact = CompactWorldCaption(next);
        WorldStatus->setText(compact);
        WorldStatus->SetRoomFor({compact});
        WorldStatus->setToolTip(tip);
        // Nothing at all for the default world, so the bar stays as it was.
        WorldStatus->setVisible(!world.isEmpty());
        SizeTexts();
    }
}

void RunStatusBar::ShowSeed(uint32_t seed, bool fromClock, const QString& tip) {
    SeedStatus->setText(SeedText(QString::number(seed), fromClock));
    SeedStatus->setToolTip(tip);
}

void RunStatusBar::SizeTexts() {
    // The pace and the seed are sized for the longest text each can show, so that neither grows
    // or shrinks with what it says: a new pace while the slider is dragged moves nothing under
    // the pointer, and the window keeps its width.
    const auto whole = [](QLabel* label, int textWidth) {
        const QMargins margins = label->contentsMargins();
        label->setFixedWidth(textWidth + margins.left() + margins.right() + 2 * label->margin());
    };
    const QFontMetrics paceMetrics = PaceStatus->fontMetrics();
    int pace = 0;
    for (int position = 0; position <= FullSpeedPosition; ++position) {
        pace = std::max(pace, paceMetrics.horizontalAdvance(PaceText(RateAt(position))));
    }
    whole(PaceStatus, pace);
    const QString seedDigits = WidestDigits(SeedStatus->fontMetrics(), static_cast<std::size_t>(QString::number(UINT32_MAX).size()));
    whole(SeedStatus, SeedStatus->fontMetrics().horizontalAdvance(SeedText(seedDigits, true)));

    WorldStatus->setMinimumWidth(WorldStatus->minimumSizeHint().width());
    WorldStatus->setMaximumWidth(std::max(WorldStatus->sizeHint().width(), WorldStatus->minimumWidth()));
    // The parts' new widths count from the bar's next layout on.
    for (QLayout* layout : findChildren<QLayout*>()) layout->invalidate();
    HoldMinimum();
}

bool RunStatusBar::event(QEvent* event) {
    // Its parts change with the window: its size grip comes and goes.
    if (event->type() == QEvent::LayoutRequest) HoldMinimum();
    return QStatusBar::event(event);
}

void RunStatusBar::HoldMinimum() {
    // The window's minimum holds only the bar's own: a window made narrower than its parts need
    // would squeeze the pace and the seed, which never give way, as much as what does. It reads
    // the bar's layout and never invalidates it: it runs on the bar's own layout requests, and
    // an invalidated layout asks again, for ever.
    if (const int needed = minimumSizeHint().width(); needed != minimumWidth()) setMinimumWidth(needed);
}

}  // namespace vantiro
