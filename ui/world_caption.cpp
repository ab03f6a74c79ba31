#include "ui/world_caption.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <string_view>

#include "model/setting_choices.h"

namespace vantiro {

std::optional<uint8_t> GroupsFixedBy(const WorldSettings& world) {
    if (world.Start) return world.Start->HighestGroup();
    const auto count = std::count_if(world.Shares.begin(), world.Shares.end(), [](int32_t share) { return share != 0; });
    return count > 0 ? std::optional<uint8_t>(static_cast<uint8_t>(count)) : std::nullopt;
}

QString WorldCaption(const RunSettings& settings) {
    const WorldSettings& world = settings.World;
    const WorldSettings defaults;
    QStringList parts;
    const QString size = QStringLiteral("%1 x %2").arg(RowsOf(settings)).arg(ColsOf(settings));
    const QString agents = QStringLiteral("%1 agents").arg(AgentsOf(settings));
    if (world.Start) {
        // The map fixes the size and the agents: both are worth saying.
        parts << QStringLiteral("start map %1 (%2, %3)")
                     .arg(QFileInfo(QString::fromStdString(world.Start->Source)).fileName(), size, agents);
    } else {
        if (world.Rows != defaults.Rows || world.Cols != defaults.Cols) parts << size;
        if (AgentsOf(settings) != DefaultAgents(world.Rows, world.Cols)) parts << agents;
        if (SharesOf(settings) != DefaultShares(settings.GroupCount)) {
            parts << QStringLiteral("shares ") + QString::fromStdString(SharesText(SharesOf(settings), settings.GroupCount));
        }
    }
    if (world.Radius != defaults.Radius) parts << QStringLiteral("radius %1").arg(world.Radius);
    return parts.isEmpty() ? QString() : QStringLiteral("World: ") + parts.join(QStringLiteral(", "));
}

QString CompactWorldCaption(const RunSettings& settings) {
    const WorldSettings& world = settings.World;
    const WorldSettings defaults;
    QStringList parts;
    if (world.Start) {
        parts << QFileInfo(QString::fromStdString(world.Start->Source)).fileName();
    } else {
        if (world.Rows != defaults.Rows || world.Cols != defaults.Cols) {
            parts << QStringLiteral("%1 x %2").arg(RowsOf(settings)).arg(ColsOf(settings));
        }
        if (AgentsOf(settings) != DefaultAgents(world.Rows, world.Cols)) parts << QStringLiteral("%1 agents").arg(AgentsOf(settings));
        if (SharesOf(settings) != DefaultShares(settings.GroupCount)) {
            parts << QString::fromStdString(SharesText(SharesOf(settings), settings.GroupCount));
        }
    }
    if (world.Radius != defaults.Radius) parts << QStringLiteral("r %1").arg(world.Radius);
    return parts.join(QStringLiteral(", "));
}

QString RunCaption(const RunSettings& settings, uint32_t seed) {
    const auto text = [](std::string_view label) { return QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size())); };
    QString caption = QStringLiteral("Seed %1: %2 groups, search %3, decay %4, shape %5, discrimination %6")
                          .arg(seed)
                          .arg(settings.GroupCount)
                          .arg(QString::fromStdString(SearchLabel(settings.Search)), text(LabelOf(DecayChoices, settings.DecayOption)),
                               text(LabelOf(ShapeChoices, settings.Shape)),
                               text(LabelOf(DiscriminationChoices, settings.MinorityDiscrimination)));
    if (const QString world = WorldCaption(settings); !world.isEmpty()) caption += QStringLiteral("; ") + world;
    return caption;
}

}  // namespace vantiro
