#include "ui/impact_inspector.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "ui/fonts.h"
#include "ui/group_colour.h"
#include "ui/heat_scale.h"
#include "ui/map_view.h"
#include "ui/paint_box.h"
#include "model/setting_table.h"

namespace vantiro {
namespace {

/// A model double as the panel prints it: 17 significant digits, enough to tell any two apart.
QString Exact(double value) { return QString::number(value, 'g', 17); }

QString Place(CellPos cell) { return QStringLiteral("(%1, %2)").arg(cell.Row).arg(cell.Col); }

/// A cell as the panel introduces it; the map runs along rows left to right, along columns down.
QString Named(CellPos cell) { return QStringLiteral("row %1, column %2").arg(cell.Row).arg(cell.Col); }

/// The candidate entries a panel lists before it summarises the rest.
constexpr int32_t ListedEntries = 40;
/// The tied best cells a line of the panel lists: a global search may tie hundreds.
constexpr std::size_t CellsALine = 4;

/// The width of the panel's widest line: the best impact of a global search at 17 digits,
/// with a sign and a three-digit exponent. No other line is wider, so the panel opens wide
/// enough for every text it shows.
int WidestLine(const QFontMetrics& metrics) {
    return metrics.horizontalAdvance(QStringLiteral("  best in its search area (the whole grid): -1.2345678901234567e-100"));
}

}  // namespace

ImpactInspector::ImpactInspector(QWidget* parent)
    : QWidget(parent, Qt::Window), field_(std::make_unique<ImpactGrid>()) {
    setWindowTitle(QStringLiteral("Vantiro 2021: Impact"));
    GroupChoice = new QComboBox(this);
    OutlineAgents = new QCheckBox(QStringLiteral("Outline the agents"), this);
    OutlineAgents->setChecked(true);
    HeatMap = new PaintBox(this, Qt::black);
    HeatMap->SetSize(MapWidth, MapHeight);
    HeatMap->setFixedSize(MapWidth, MapHeight);
    ScaleTitle = new QLabel(this);
    ScaleBar = new QLabel(this);
    ScaleLow = new QLabel(this);
    ScaleHigh = new QLabel(this);
    ScaleHigh->setAlignment(Qt::AlignRight);
    Panel = new QLabel(this);
    Panel->setFont(FixedWidthFont());
    Panel->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    Panel->setMinimumWidth(WidestLine(QFontMetrics(Panel->font())) + 2 * Panel->margin());
    Panel->setTextInteractionFlags(Qt::TextSelectableByMouse);

    QImage bar(MapWidth, 14, QImage::Format_RGB32);
    for (int x = 0; x < bar.width(); ++x) {
        const QRgb colour = HeatScale::At(static_cast<double>(x) / (bar.width() - 1)).rgb();
        for (int y = 0; y < bar.height(); ++y) bar.setPixel(x, y, colour);
    }
    ScaleBar->setPixmap(QPixmap::fromImage(bar));

    auto* controls = new QHBoxLayout;
    controls->addWidget(new QLabel(QStringLiteral("Group"), this));
    controls->addWidget(GroupChoice);
    controls->addStretch();
    controls->addWidget(OutlineAgents);
    auto* ends = new QHBoxLayout;
    ends->addWidget(ScaleLow);
    ends->addWidget(ScaleHigh);
    auto* left = new QVBoxLayout;
    left->addLayout(controls);
    left->addWidget(HeatMap);
    left->addWidget(ScaleTitle);
    left->addWidget(ScaleBar);
    left->addLayout(ends);
    left->addStretch();
    SavePictureButton = new QPushButton(QStringLiteral("Save picture..."), this);
    left->addWidget(SavePictureButton, 0, Qt::AlignLeft);
    // Scrolled rather than cut where it first opens on a screen that has no more room beside the
    // main window's map; at its own size it shows whole, as ever.
    auto* contents = new QWidget;
    auto* layout = new QHBoxLayout(contents);
    layout->addLayout(left);
    layout->addWidget(Panel, 1);
    auto* area = new QScrollArea(this);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setWidget(contents);
    area->setMinimumSize(160, 100);
    // The area is no stop of its own for Tab, and a control that takes the focus is scrolled
    // into sight, however it came to it, so that the focus is always seen.
    area->setFocusPolicy(Qt::NoFocus);
    connect(qApp, &QApplication::focusChanged, area, [area, contents](QWidget*, QWidget* now) {
        if (now != nullptr && contents->isAncestorOf(now)) area->ensureWidgetVisible(now);
    });
    auto* window = new QVBoxLayout(this);
    window->setContentsMargins(0, 0, 0, 0);
    window->addWidget(area);
    resize(contents->sizeHint());

    HeatMap->OnPointer([this](std::optional<QPoint> at) { Hover(at && world_ ? Scale().CellAt(*at) : std::nullopt); });
    HeatMap->Clicked = [this](QPoint at) {
        if (!world_) return;
        if (const auto cell = Scale().CellAt(at)) Click(*cell);
    };
    connect(GroupChoice, &QComboBox::currentIndexChanged, this, [this] { Redraw(); });
    connect(OutlineAgents, &QCheckBox::toggled, this, [this] { DrawMap(); });
}

void ImpactInspector::Show(const WorldState& world, const RunSettings& settings, bool inspectable) {
    world_ = &world;
    settings_ = settings;
    inspectable_ = inspectable;
    // A cell of an earlier, larger world is not one of this world's.
    const auto outside = [&world](const std::optional<CellPos>& cell) {
        return cell && (cell->Row > world.Rows() || cell->Col > world.Cols());
    };
    if (!inspectable || outside(hovered_)) hovered_.reset();
    // A pinned agent is followed to its cell in the world shown, while the run plays too; a
    // pinned cell is let go while cells change under it.
    const bool agentGone = pinnedAgent_ > world.Agents();
    if (pinnedAgent_ != 0 && !agentGone) {
        const Agent& followed = world.AgentTable[static_cast<std::size_t>(pinnedAgent_)];
        pinned_ = CellPos{followed.Row, followed.Col};
    } else if (agentGone || !inspectable || outside(pinned_)) {
        const bool was = pinned_.has_value();
        pinned_.reset();
        pinnedAgent_ = 0;
        if (was && PinChanged) PinChanged();
    }
    // The groups of the world on the map, whose matrix the field reads.
    if (GroupChoice->count() != world.GroupCount) {
        const QSignalBlocker quiet(GroupChoice);
        const int chosen = std::max(0, GroupChoice->currentIndex());
        GroupChoice->clear();
        for (int g = 1; g <= world.GroupCount; ++g) GroupChoice->addItem(QString::number(g));
        GroupChoice->setCurrentIndex(std::min(chosen, world.GroupCount - 1));
    }
    Redraw();
}

void ImpactInspector::Hover(std::optional<CellPos> cell) {
    if (!inspectable_ || world_ == nullptr || cell == hovered_) return;
    hovered_ = cell;
    Redraw();
}

void ImpactInspector::Click(CellPos cell) {
    if (!inspectable_ || world_ == nullptr) return;
    if (pinned_ == cell) {
        pinned_.reset();
        pinnedAgent_ = 0;
    } else {
        pinned_ = cell;
        pinnedAgent_ = world_->At(cell).AgentNo;
    }
    Redraw();
    if (PinChanged) PinChanged();
}

void ImpactInspector::Unpin() {
    if (!pinned_) return;
    pinned_.reset();
    pinnedAgent_ = 0;
    Redraw();
    if (PinChanged) PinChanged();
}

std::optional<CellPos> ImpactInspector::ShownCell() const { return pinned_ ? pinned_ : hovered_; }

void ImpactInspector::Redraw() {
    if (world_ == nullptr) return;
    const WorldState& world = *world_;
    const std::optional<CellPos> shown = ShownCell();
    const int32_t agent = shown ? world.At(*shown).AgentNo : 0;
    preview_.reset();
    if (agent != 0) preview_ = PreviewTurn(world, settings_, agent);
    // A pinned agent's field is the one its turn sees: its group's, its own cell vacated.
    GroupChoice->setEnabled(!(pinned_ && agent != 0));
    if (pinned_ && agent != 0) {
        fieldGroup_ = preview_->Group;
        // The choice shows the group whose field this is, until the agent is let go.
        const QSignalBlocker quiet(GroupChoice);
        GroupChoice->setCurrentIndex(fieldGroup_ - 1);
        vacated_ = preview_->Cell;
        ScaleTitle->setText(QStringLiteral("Impact for group %1, as agent %2's turn sees it (its cell vacated)")
                                .arg(fieldGroup_)
                                .arg(agent));
    } else {
        fieldGroup_ = static_cast<uint8_t>(std::max(0, GroupChoice->currentIndex()) + 1);
        vacated_ = NoCell;
        ScaleTitle->setText(QStringLiteral("Impact for group %1").arg(fieldGroup_));
    }
    ComputeImpactField(world, settings_, fieldGroup_, vacated_, *field_);
    low_ = high_ = (*field_)[1][1];
    for (int32_t row = 1; row <= world.Rows(); ++row) {
        for (int32_t col = 1; col <= world.Cols(); ++col) {
            low_ = std::min(low_, (*field_)[row][col]);
            high_ = std::max(high_, (*field_)[row][col]);
        }
    }
    ScaleLow->setText(QString::number(low_, 'g', 4));
    ScaleHigh->setText(QString::number(high_, 'g', 4));
    DrawMap();
    Panel->setText(PanelText());
}

void ImpactInspector::DrawMap() {
    if (world_ == nullptr) return;
    const HeatScale scale(low_, high_);
    Canvas& canvas = HeatMap->canvas();
    const MapScale map = Scale();
    // Small cells show their field alone: an outline would hide it.
    const bool outline = OutlineAgents->isChecked() && map.CellPixels() >= 4;
    // The box outside a world that is not square, as on the main map.
    canvas.PenColor = canvas.BrushColor = QColor(OutsideTheWorld);
    canvas.Rectangle(0, 0, MapWidth, MapHeight);
    for (int32_t row = 1; row <= world_->Rows(); ++row) {
        for (int32_t col = 1; col <= world_->Cols(); ++col) {
            const int32_t group = world_->CellGrid[row][col].Group;
            canvas.BrushColor = scale.ColourOf((*field_)[row][col]);
            // An agent's cell wears its group's colour round the edge; the centre is the field's.
            canvas.PenColor = outline && group != 0 ? GroupColour(group) : canvas.BrushColor;
            const QRect square = map.SquareOf({row, col});
            canvas.Rectangle(square.left(), square.top(), square.left() + square.width(), square.top() + square.height());
        }
    }
    // The cells a shown agent's turn may go to, framed in white inside their edge.
    if (preview_ && map.CellPixels() >= 4) {
        for (const Destination& destination : preview_->Destinations) {
            const CellPos cell = destination.Cell;
            const QRect square = map.SquareOf(cell);
            canvas.PenColor = Qt::white;
            canvas.BrushColor = scale.ColourOf((*field_)[cell.Row][cell.Col]);
            canvas.Rectangle(square.left() + 1, square.top() + 1, square.left() + square.width() - 1,
                             square.top() + square.height() - 1);
        }
    }
    HeatMap->Changed();
}

QString ImpactInspector::PanelText() const {
    if (!inspectable_) return QStringLiteral("Pause the run, or let it end, to look into a cell.");
    const std::optional<CellPos> shown = ShownCell();
    if (!shown) return QStringLiteral("Point at a cell, here or on the main map;\nclick to pin it.");
    const WorldState& world = *world_;
    const Cell& cell = world.At(*shown);
    QString text = QStringLiteral("Cell %1 %2%3\n")
                       .arg(Place(*shown), QStringLiteral("(") + Named(*shown) + QStringLiteral(")"),
                            pinnedAgent_ != 0 ? QStringLiteral(", agent %1 followed").arg(pinnedAgent_)
                            : pinned_         ? QStringLiteral(", pinned")
                                              : QString());
    text += cell.AgentNo == 0 ? QStringLiteral("empty\n")
                              : QStringLiteral("agent %1 of group %2\n").arg(cell.AgentNo).arg(cell.Group);
    text += QStringLiteral("impact for group %1 here: %2\n").arg(fieldGroup_).arg(Exact((*field_)[shown->Row][shown->Col]));
    if (!preview_) return text;

    const TurnPreview& turn = *preview_;
    const CandidateList& list = *turn.Candidates;
    const std::string_view rings = Describe(SettingKey::Search).Unit;
    const QString area = settings_.Search.Global()
                             ? QStringLiteral("the whole grid")
                             : QStringLiteral("%1 %2").arg(settings_.Search.Rings).arg(
                                   QString::fromUtf8(rings.data(), static_cast<qsizetype>(rings.size())));
    text += QStringLiteral("\nIts next turn (its cell counted as vacated):\n");
    text += QStringLiteral("  impact at its own cell:  %1\n").arg(Exact(turn.OwnImpact));
    text += QStringLiteral("  best in its search area (%1): %2\n").arg(area, Exact(turn.BestImpact));
    text += QStringLiteral("  tied best cells: %1").arg(turn.Destinations.size());
    for (std::size_t i = 0; i < turn.Destinations.size(); ++i) {
        if (i % CellsALine == 0) text += QStringLiteral("\n   ");
        text += QStringLiteral(" ") + Place(turn.Destinations[i].Cell);
    }
    text += QStringLiteral("\n  candidate list as its turn builds it (%1 %2):\n")
                .arg(list.Count)
                .arg(list.Count == 1 ? QStringLiteral("entry") : QStringLiteral("entries"));
    const bool raised = turn.BestImpact > turn.OwnImpact;
    for (int32_t i = 1; i <= std::min(list.Count, ListedEntries); ++i) {
        const Candidate& entry = list.Entries[i];
        text += QStringLiteral("    %1. %2 %3%4\n")
                    .arg(i, 3)
                    .arg(Place({entry.Row, entry.Col}), Exact(entry.Impact))
                    .arg(raised && i <= 2 ? QStringLiteral("  (double entry)") : QString());
    }
    if (list.Count > ListedEntries) text += QStringLiteral("    ... and %1 more\n").arg(list.Count - ListedEntries);
    text += QStringLiteral("  chance of each destination:\n");
    for (const Destination& destination : turn.Destinations) {
        text += QStringLiteral("    %1 %2/%3 = %4%5\n")
                    .arg(Place(destination.Cell))
                    .arg(destination.Entries)
                    .arg(list.Count)
                    .arg(destination.Chance, 0, 'f', 4)
                    .arg(destination.Cell == turn.Cell ? QStringLiteral("  (stays)") : QString());
    }
    return text;
}

}  // namespace vantiro
