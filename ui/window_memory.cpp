#include "ui/window_memory.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QRadioButton>
#include <QScreen>
#include <QSettings>
#include <QSlider>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "model/decimal_number.h"
#include "ui/form.h"
#include "ui/impact_inspector.h"
#include "ui/main_window.h"
#include "ui/measures_window.h"
#include "ui/radio_group.h"
#include "ui/run_pace.h"
#include "io/setting_text.h"
#include "ui/window_placement.h"
#include "ui/zoom_choice.h"

namespace vantiro {
namespace {

/// Raised when what is kept changes meaning; a store of another version is passed over whole.
constexpr int MemoryVersion = 1;

// Options are kept by the captions the user sees, which stay as they are: a box or an item
// that a later version no longer has is simply not found.
QString OptionKey(const QString& caption) { return QStringLiteral("options/") + caption; }

/// The windows whose places are kept, by their keys.
std::array<std::pair<QString, QWidget*>, 3> PlacedWindows(MainWindow& window) {
    return {{{QStringLiteral("windows/main"), &window},
             {QStringLiteral("windows/measures"), &window.Measures()},
             {QStringLiteral("windows/inspector"), &window.Inspector()}}};
}

/// A kept value as a whole number from `least` to `most` in decimal digits, if it is one.
std::optional<int64_t> Whole(const QSettings& store, const QString& key, int64_t least, int64_t most) {
    const auto number = ParseDecimal(store.value(key).toString().toStdString(), static_cast<uint64_t>(least),
                                     static_cast<uint64_t>(most));
    if (!number) return std::nullopt;
    return static_cast<int64_t>(*number);
}

/// The world kept in `store`, if it is one: the sizes within their ranges, the shares well
/// formed, the start map still readable (else why not, in `mapProblem`). Whether it suits the
/// options is the window's to say.
std::optional<WorldSettings> KeptWorld(const QSettings& store, std::string& mapProblem) {
    const auto rows = Whole(store, QStringLiteral("world/rows"), 1, MaxSide);
    const auto cols = Whole(store, QStringLiteral("world/cols"), 1, MaxSide);
    const auto agents = Whole(store, QStringLiteral("world/agents"), 0, int64_t{MaxSide} * MaxSide);
    const auto radius = Whole(store, QStringLiteral("world/radius"), MinRadius, MaxRadius);
    if (!rows || !cols || !agents || !radius) return std::nullopt;
    WorldSettings world;
    world.Rows = static_cast<int32_t>(*rows);
    world.Cols = static_cast<int32_t>(*cols);
    world.Agents = static_cast<int32_t>(*agents);
    world.Radius = static_cast<int32_t>(*radius);
    std::string error;
    if (const std::string shares = store.value(QStringLiteral("world/shares")).toString().toStdString(); !shares.empty()) {
        int count = 0;
        const auto parsed = ParseShares(shares, count, error);
        if (!parsed) return std::nullopt;
        world.Shares = *parsed;
    }
    if (const std::string start = store.value(QStringLiteral("world/start")).toString().toStdString(); !start.empty()) {
        // Read again: the map is what the file holds now, and a file that has gone takes the
        // kept world with it. Only a regular file: the window must open even when a named
        // pipe has taken the map's place.
        world.Start = ReadStartMap(start, error, nullptr, MapFiles::Regular);
        if (!world.Start) {
            mapProblem = error;
            return std::nullopt;
        }
    }
    return world;
}

}  // namespace

void RememberWindow(MainWindow& window, QSettings& store) {
    store.clear();
    store.setValue(QStringLiteral("version"), MemoryVersion);
    const MainForm& form = window.Form();
    for (const RadioGroup* option : form.findChildren<RadioGroup*>()) {
        store.setValue(OptionKey(option->title()), option->Item(option->ItemIndex())->text());
    }
    store.setValue(OptionKey(form.variableThresholdBox->text()), form.variableThresholdBox->isChecked());

    const WorldSettings& world = window.World();
    store.setValue(QStringLiteral("world/rows"), world.Rows);
    store.setValue(QStringLiteral("world/cols"), world.Cols);
    store.setValue(QStringLiteral("world/agents"), world.Agents);
    store.setValue(QStringLiteral("world/radius"), world.Radius);
    // All zero for the defaults: no groups named, an empty text.
    const auto named = std::find(world.Shares.begin() + 1, world.Shares.end(), 0) - (world.Shares.begin() + 1);
    store.setValue(QStringLiteral("world/shares"), QString::fromStdString(SharesText(world.Shares, static_cast<int>(named))));
    // Kept by its whole path: the next start of the program may begin in another folder.
    store.setValue(QStringLiteral("world/start"),
                   world.Start ? QFileInfo(QString::fromStdString(world.Start->Source)).absoluteFilePath() : QString());

    store.setValue(QStringLiteral("saves/folder"), window.Saves().Folder());
    store.setValue(QStringLiteral("pace"), PositionOf(window.Player().Rate()));
    store.setValue(QStringLiteral("seed"), window.Seed() ? QString::number(*window.Seed()) : QStringLiteral("clock"));
    const std::string_view zoom = ChoiceOf(window.Zooming().Chosen()).Key;
    store.setValue(QStringLiteral("zoom"), QString::fromUtf8(zoom.data(), static_cast<qsizetype>(zoom.size())));
    const MovieExportOptions& movie = window.Movie().Options();
    store.setValue(QStringLiteral("movie/fps"), movie.FramesPerSecond);
    store.setValue(QStringLiteral("movie/every"), movie.EveryTurns);
    store.setValue(QStringLiteral("movie/shows"), movie.WholeForm ? QStringLiteral("form") : QStringLiteral("map"));
    for (const auto& [key, placed] : PlacedWindows(window)) {
        // A window never shown has no place of its own yet, only a size it was never seen at.
        if (placed->windowHandle() != nullptr) store.setValue(key + QStringLiteral("/geometry"), placed->saveGeometry());
        store.setValue(key + QStringLiteral("/open"), placed->isVisible());
    }
    store.sync();
}

void RecallWindow(MainWindow& window, const QSettings& store) {
    if (Whole(store, QStringLiteral("version"), 0, std::numeric_limits<int32_t>::max()) != MemoryVersion) return;
    MainForm& form = window.Form();
    for (RadioGroup* option : form.findChildren<RadioGroup*>()) {
        const QString chosen = store.value(OptionKey(option->title())).toString();
        for (int i = 0; i < option->ItemCount(); ++i) {
            if (option->Item(i)->text() == chosen && option->Item(i)->isEnabled()) option->SetItemIndex(i);
        }
    }
    const QString thresholds = store.value(OptionKey(form.variableThresholdBox->text())).toString();
    if (thresholds == QStringLiteral("true") || thresholds == QStringLiteral("false")) {
        form.variableThresholdBox->setChecked(thresholds == QStringLiteral("true"));
    }

    std::string mapProblem;
    if (const auto world = KeptWorld(store, mapProblem); world && !window.WorldProblem(*world)) window.SetWorld(*world);
    if (!mapProblem.empty()) {
        // Once the window is open, over it: the user sees why the world is the default one.
        const QString message = QStringLiteral("The world kept from the last time is not taken up: %1. Run > World... "
                                               "chooses another.")
                                    .arg(QString::fromStdString(mapProblem));
        QTimer::singleShot(0, &window, [&window, message] { window.Warn(message); });
    }

    window.Saves().Recall(store.value(QStringLiteral("saves/folder")).toString());
    // Kept as the slider's position, which the menu's paces are points of.
    if (const auto pace = Whole(store, QStringLiteral("pace"), 0, FullSpeedPosition)) {
        window.Bar().PaceSlider->setValue(static_cast<int>(*pace));
    }
    if (const auto seed = Whole(store, QStringLiteral("seed"), 0, std::numeric_limits<uint32_t>::max())) {
        window.SetSeed(static_cast<uint32_t>(*seed));
    }
    // Before the places: the window's kept size is the one it had at that zoom.
    const QString zoom = store.value(QStringLiteral("zoom")).toString();
    for (const ZoomChoice& choice : ZoomChoices) {
        if (zoom == QString::fromUtf8(choice.Key.data(), static_cast<qsizetype>(choice.Key.size()))) window.SetZoom(choice.Value);
    }

    MovieExportOptions movie = window.Movie().Options();
    if (const auto fps = Whole(store, QStringLiteral("movie/fps"), 1, MaxFramesPerSecond)) movie.FramesPerSecond = static_cast<int>(*fps);
    if (const auto every = Whole(store, QStringLiteral("movie/every"), 0, std::numeric_limits<int32_t>::max())) {
        movie.EveryTurns = static_cast<int32_t>(*every);
    }
    const QString shows = store.value(QStringLiteral("movie/shows")).toString();
    if (shows == QStringLiteral("form") || shows == QStringLiteral("map")) movie.WholeForm = shows == QStringLiteral("form");
    window.Movie().SetOptions(movie);

    for (const auto& [key, placed] : PlacedWindows(window)) {
        // Kept on another screen, or at another scale: whole on this one, as the window opens.
        if (!placed->restoreGeometry(store.value(key + QStringLiteral("/geometry")).toByteArray()) || !placed->screen()) continue;
        const QRect screen = placed->screen()->availableGeometry();
        if (!screen.contains(placed->frameGeometry())) placed->setGeometry(FitToScreen(placed->geometry(), screen));
    }
    if (store.value(QStringLiteral("windows/measures/open")).toString() == QStringLiteral("true")) window.Actions().Find(ActionName::Measures)->trigger();
    if (store.value(QStringLiteral("windows/inspector/open")).toString() == QStringLiteral("true")) window.Actions().Find(ActionName::Inspector)->trigger();
}

}  // namespace vantiro
