#include "world_caption.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>

namespace vantiro {

std::optional<uint8_t> GroupsFixedBy(const WorldSettings& world) {
    if (world.Start) return world.Start->HighestGroup;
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

}  // namespace vantiro
