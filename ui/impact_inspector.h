#pragma once

#include <QSize>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "model/impact_field.h"
#include "ui/map_view.h"
#include "model/run_settings.h"
#include "model/turn_preview.h"
#include "model/world_state.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace vantiro {

class PaintBox;

/// "Vantiro 2021: Impact": the impact field of a group as a heat map, in the map's
/// orientation, and a panel that tells, for a cell under the pointer or pinned by a click, what
/// lives there and, for an agent, how its next turn would decide. Every number is the model's
/// own, worked out term by term; looking draws nothing and changes nothing.
class ImpactInspector : public QWidget {
public:
    explicit ImpactInspector(QWidget* parent);

    /// The least it is shrunk to, its frame left out, where it first opens with the choice: it
    /// scrolls, and still shows its choices and a part of the heat map. Where it has none, it
    /// shrinks further.
    static constexpr QSize Least{360, 200};

    /// Shows `world` as `settings` rate it. Cells can be looked into only when `inspectable`
    /// (no run playing): a playing run changes them under the pointer.
    void Show(const WorldState& world, const RunSettings& settings, bool inspectable);
    /// The cell under the pointer, here or on the main map; nothing when it left.
    void Hover(std::optional<CellPos> cell);
    /// A click pins its cell until the next click; a click on the pinned cell lets it go. A cell
    /// that holds an agent pins the agent: the pin follows it wherever it moves.
    void Click(CellPos cell);
    /// Lets go of what is pinned.
    void Unpin();

    std::optional<CellPos> Pinned() const { return pinned_; }
    /// The agent pinned, 0 when none is (nothing, or an empty cell, is pinned).
    int32_t PinnedAgent() const { return pinnedAgent_; }
    /// Called when something is pinned or let go.
    std::function<void()> PinChanged;
    /// The field the heat map shows, [Row][Col] from 1, and the ends of its scale.
    const ImpactGrid& Field() const { return *field_; }
    double Low() const { return low_; }
    double High() const { return high_; }

    PaintBox* HeatMap;
    QComboBox* GroupChoice;
    QCheckBox* OutlineAgents;
    QLabel* ScaleTitle;
    QLabel* ScaleBar;
    QLabel* ScaleLow;
    QLabel* ScaleHigh;
    QLabel* Panel;
    QPushButton* SavePictureButton;

private:
    void Redraw();
    void DrawMap();
    /// How the shown world fits the heat map.
    MapScale Scale() const { return MapScale(world_->Rows(), world_->Cols()); }
    QString PanelText() const;
    /// The cell the panel tells of: the pinned one, else the one under the pointer.
    std::optional<CellPos> ShownCell() const;

    const WorldState* world_ = nullptr;
    RunSettings settings_;
    bool inspectable_ = false;
    std::unique_ptr<ImpactGrid> field_;
    double low_ = 0.0;
    double high_ = 0.0;
    /// The group the field is of, and the cell it counts as vacated.
    uint8_t fieldGroup_ = 1;
    CellPos vacated_ = NoCell;
    std::optional<CellPos> hovered_;
    std::optional<CellPos> pinned_;
    int32_t pinnedAgent_ = 0;
    std::optional<TurnPreview> preview_;
};

}  // namespace vantiro
