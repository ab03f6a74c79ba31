/*
 * Puts a run's settings into words and tells how many groups its world fixes. ChangedWorld picks
 * out the world's settings that differ from the default; the long and the compact caption each
 * hand it their own wording per setting and join the parts with commas. RunCaption writes the seed
 * and the options, then appends the long caption where there is one.
 */
#include "ui/world_caption.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <string_view>

#include "model/setting_choices.h"
#include "model/setting_table.h"

namespace vantiro {

std::optional<uint8_t> GroupsFixedBy(const WorldSettings& world) {
    // A start map comes first, and the shares are then not looked at.
    if (world.Start) return world.Start->HighestGroup();
    // Unused groups hold a share of 0, so 60/40 counts 2; all zero means that the world fixes no
    // count.
    const auto count = std::count_if(world.Shares.begin(), world.Shares.end(), [](int32_t share) { return share != 0; });
    return count > 0 ? std::optional<uint8_t>(static_cast<uint8_t>(count)) : std::nullopt;
}

namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }

/// The world's settings that `settings` change from the default world, each as `word` says it.
template <typename Word>
QStringList ChangedWorld(const RunSettings& settings, Word word) {
    QStringList parts;
    // The parts keep the order in which WrittenSettings gives the keys.
    for (const SettingKey key : WrittenSettings(settings)) {
        if (Describe(key).World) parts << word(key);
    }
    return parts;
}

}  // namespace

QString WorldCaption(const RunSettings& settings) {
    // Worded ahead of the switch because the start map's case needs both as well as their own
    // cases.
    const QString size = QStringLiteral("%1 x %2").arg(RowsOf(settings)).arg(ColsOf(settings));
    const QString agents = QStringLiteral("%1 agents").arg(AgentsOf(settings));
    const QStringList parts = ChangedWorld(settings, [&](SettingKey key) {
        switch (key) {
            case SettingKey::Size: return size;
            case SettingKey::Agents: return agents;
            case SettingKey::Shares: return QStringLiteral("shares ") + Text(SettingText(key, settings));
            case SettingKey::Radius: return QStringLiteral("radius ") + Text(SettingText(key, settings));
            // The map fixes the size and the agents: both are worth saying.
            case SettingKey::Start:
                // The three texts go in with one call to arg, which fills them in a single pass: a
                // file name holding "%2" is kept as it is and does not take the size.
                return QStringLiteral("start map %1 (%2, %3)")
                    .arg(QFileInfo(Text(settings.World.Start->Source)).fileName(), size, agents);
            default: return Text(SettingText(key, settings));
        }
    });
    // No parts must give an empty text, not a bare "World: ", since RunCaption tests for that.
    return parts.isEmpty() ? QString() : QStringLiteral("World: ") + parts.join(QStringLiteral(", "));
}

QString CompactWorldCaption(const RunSettings& settings) {
    return ChangedWorld(settings, [&](SettingKey key) {
               switch (key) {
                   case SettingKey::Size: return QStringLiteral("%1 x %2").arg(RowsOf(settings)).arg(ColsOf(settings));
                   case SettingKey::Agents: return QStringLiteral("%1 agents").arg(AgentsOf(settings));
                   case SettingKey::Radius: return QStringLiteral("r ") + Text(SettingText(key, settings));
                   case SettingKey::Start: return QFileInfo(Text(settings.World.Start->Source)).fileName();
                   // Shares land here and stand without a word before them, as "60/40".
                   default: return Text(SettingText(key, settings));
               }
           })
        .join(QStringLiteral(", "));
}

QString RunCaption(const RunSettings& settings, uint32_t seed) {
    // A string_view need not end in a null character, so its length is passed along.
    const auto text = [](std::string_view label) { return QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size())); };
    QString caption = QStringLiteral("Seed %1: %2 groups, search %3, decay %4, shape %5, discrimination %6")
                          .arg(seed)
                          .arg(settings.GroupCount)
                          .arg(QString::fromStdString(SearchLabel(settings.Search)), text(LabelOf(DecayChoices, settings.DecayOption)),
                               text(LabelOf(ShapeChoices, settings.Shape)),
                               text(LabelOf(DiscriminationChoices, settings.MinorityDiscrimination)));
    // For the default world the caption ends with the options, without a trailing semicolon.
    if (const QString world = WorldCaption(settings); !world.isEmpty()) caption += QStringLiteral("; ") + world;
    return caption;
}

}  // namespace vantiro
