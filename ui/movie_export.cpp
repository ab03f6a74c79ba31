#include "ui/movie_export.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QRadioButton>
#include <QSocketNotifier>
#include <QSpinBox>

#include <algorithm>
#include <cstring>

#include <poll.h>

#include "ui/focus_ring.h"
#include "ui/form.h"
#include "io/map_frame.h"
#include "ui/radio_group.h"
#include "model/recorded_run.h"
#include "model/run_command_line.h"
#include "model/run_driver.h"
#include "model/setting_table.h"
#include "io/run_movie.h"

namespace vantiro {
namespace {

/// How many of the settings that `form`'s option controls stand for `a` and `b` agree on.
int AgreeingOptions(const MainForm& form, const RunSettings& a, const RunSettings& b) {
    int agreeing = 0;
    for (const SettingDescription& setting : SettingTable()) {
        if (form.OptionOf(setting.Key) != nullptr) agreeing += int{setting.Get(a) == setting.Get(b)};
    }
    return agreeing;
}

/// Sets `form`'s option boxes to what `settings` chose, where an item stands for it, and the
/// others as `shownForm` has them; by the form's settings, not by the boxes' names or places.
void ShowOptions(MainForm& form, const MainForm& shownForm, const RunSettings& settings) {
    const QList<RadioGroup*> boxes = form.findChildren<RadioGroup*>();
    const QList<RadioGroup*> shownBoxes = shownForm.findChildren<RadioGroup*>();
    for (qsizetype i = 0; i < boxes.size() && i < shownBoxes.size(); ++i) boxes[i]->SetItemIndex(shownBoxes[i]->ItemIndex());
    for (RadioGroup* box : boxes) {
        int best = box->ItemIndex();
        int bestAgreeing = AgreeingOptions(form, form.CurrentSettings(), settings);
        for (int item = 0; item < box->ItemCount(); ++item) {
            box->SetItemIndex(item);
            if (const int agreeing = AgreeingOptions(form, form.CurrentSettings(), settings); agreeing > bestAgreeing) {
                best = item;
                bestAgreeing = agreeing;
            }
        }
        box->SetItemIndex(best);
    }
}

void CopyPicture(const QImage& picture, RgbFrame& frame) {
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    frame.Width = rgb.width();
    frame.Height = rgb.height();
    const auto lineBytes = static_cast<std::size_t>(frame.Width) * 3;
    frame.Pixels.resize(lineBytes * static_cast<std::size_t>(frame.Height));
    for (int y = 0; y < frame.Height; ++y) {
        // Copied line by line because QImage pads its lines to a multiple of 4 bytes: a picture 5
        // pixels wide has 15 bytes of colour in a 16-byte line, and the frame holds the 15 without
        // padding.
        std::memcpy(frame.Pixels.data() + lineBytes * static_cast<std::size_t>(y), rgb.constScanLine(y), lineBytes);
    }
}

}  // namespace

bool ExportRunMovie(const QString& path, const ShownRun& run, const MovieExportOptions& options, const MainForm& shownForm,
                    const std::string& ffmpeg, const std::function<bool(double done)>& carryOn, QString& error,
                    const MovieWait& wait) {
    const std::string name = path.toStdString();
    const std::optional<MovieFormat> format = MovieFormatOfName(name);
    if (!format) {
        error = QStringLiteral("'%1' ends in none of .mp4, .webm and .gif").arg(path);
        return false;
    }
    const int32_t rows = RowsOf(run.Settings);
    const int32_t cols = ColsOf(run.Settings);
    MovieFrames frames{FittingCellPixels(rows, cols, WindowMapPixels), options.EveryTurns, run.Turns};
    const auto progress = [&carryOn, &run](int64_t turns) {
        return carryOn(run.Turns > 0 ? std::min(1.0, static_cast<double>(turns) / static_cast<double>(run.Turns)) : 1.0);
    };
    std::string why;
    if (!options.WholeForm) {
        const RunMovieRequest request{run.Settings, run.Seed, frames, {*format, 0, 0, options.FramesPerSecond}};
        const bool written = WriteRunMovie(name, request, ffmpeg, progress, why, wait, InPlaceTargets::None);
        error = QString::fromStdString(why);
        return written;
    }
    // The run played again in a form of its own, which shows it as the window did: map, chart,
    // counters and log, the options as the run took them.
    MainForm form;
    // Shown, though not on the screen: a form never shown does not lay out its log's new lines
    // and follow them as the window's does.
    form.setAttribute(Qt::WA_DontShowOnScreen);
    form.show();
    ShowOptions(form, shownForm, run.Settings);
    form.LogRunCommand(ReproducingCommand(run.Settings, run.Seed));
    MovieWriter movie;
    movie.SetWait(wait);
    const MovieShape shape{*format, FormNaturalSize.width(), FormNaturalSize.height(), options.FramesPerSecond, false};
    RecordedRun played(run.Settings, run.Seed, form, nullptr);
    const RunDriver& driver = played.Driver();
    const FramePicture picture = [&](RgbFrame& frame) {
        // A run that the window stopped ends here too, with its report, where the window's did.
        if (run.Ended && !driver.Finished() && TurnsSinceStart(driver, played.World().Agents()) >= run.Turns) {
            played.RequestStop();
        }
        // "Start" and "End" as the window showed them: waiting while the run lasts.
        form.SetRunGoing(!driver.Finished());
        form.ShowTurnCounter();
        CopyPicture(form.grab(QRect(0, 0, FormNaturalSize.width(), FormNaturalSize.height())).toImage(), frame);
    };
    if (!movie.Open(name, shape, ffmpeg, why, AnonymousFile::Creation::UnnamedWhereSupported, InPlaceTargets::None)) {
        error = QString::fromStdString(why);
        return false;
    }
    played.Start();
    const bool written = PlayIntoMovie(played, frames, picture, movie, progress, why) &&
                         movie.Finish(why) && movie.Commit(why);
    error = QString::fromStdString(why);
    return written;
}

bool MovieExportWait::Wait(int fd, short events) {
    if (stopped_) return false;
    QSocketNotifier ready(fd, (events & POLLOUT) != 0 ? QSocketNotifier::Write : QSocketNotifier::Read);
    QEventLoop loop;
    QObject::connect(&ready, &QSocketNotifier::activated, &loop, &QEventLoop::quit);
    loop_ = &loop;
    // Not 0 when the program is quitting: its event loops return at once from then on.
    if (loop.exec() != 0) stopped_ = true;
    loop_ = nullptr;
    return !stopped_;
}

void MovieExportWait::Stop() {
    stopped_ = true;
    if (loop_ != nullptr) loop_->quit();
}

MovieOptionsDialog::MovieOptionsDialog(QWidget* parent, int32_t agents, const MovieExportOptions& shown) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Export movie"));
    // The style's own focus marks hardly show on the default button and the fields.
    new FocusRing(this);
    auto* layout = new QFormLayout(this);
    FramesPerSecondChoice = new QSpinBox(this);
    FramesPerSecondChoice->setRange(1, MaxFramesPerSecond);
    FramesPerSecondChoice->setValue(shown.FramesPerSecond);
    FramesPerSecondChoice->setSuffix(QStringLiteral(" a second"));
    layout->addRow(QStringLiteral("Frames:"), FramesPerSecondChoice);

    auto* every = new QHBoxLayout;
    PerRoundChoice = new QRadioButton(QStringLiteral("each round"), this);
    EveryTurnsChoice = new QRadioButton(QStringLiteral("every"), this);
    TurnsChoice = new QSpinBox(this);
    TurnsChoice->setRange(1, std::max(agents, 1));
    // The last choice, held by the range within this run's agents, which may be fewer.
    TurnsChoice->setValue(shown.EveryTurns > 0 ? shown.EveryTurns : std::max(agents / 10, 1));
    TurnsChoice->setSuffix(QStringLiteral(" turns"));
    (shown.EveryTurns > 0 ? EveryTurnsChoice : PerRoundChoice)->setChecked(true);
    every->addWidget(PerRoundChoice);
    every->addWidget(EveryTurnsChoice);
    every->addWidget(TurnsChoice);
    auto* frequency = new QButtonGroup(this);
    frequency->addButton(PerRoundChoice);
    frequency->addButton(EveryTurnsChoice);
    layout->addRow(QStringLiteral("A frame:"), every);

    auto* shows = new QHBoxLayout;
    MapAloneChoice = new QRadioButton(QStringLiteral("the map alone"), this);
    WholeFormChoice = new QRadioButton(QStringLiteral("the whole form"), this);
    (shown.WholeForm ? WholeFormChoice : MapAloneChoice)->setChecked(true);
    shows->addWidget(MapAloneChoice);
    shows->addWidget(WholeFormChoice);
    auto* content = new QButtonGroup(this);
    content->addButton(MapAloneChoice);
    content->addButton(WholeFormChoice);
    layout->addRow(QStringLiteral("It shows:"), shows);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addRow(buttons);
}

MovieExportOptions MovieOptionsDialog::Options() const {
    // 0 turns stands for a frame each round; the number left in the spin box then has no effect.
    // The values are in the order of MovieExportOptions' fields.
    return {FramesPerSecondChoice->value(), EveryTurnsChoice->isChecked() ? TurnsChoice->value() : 0,
            WholeFormChoice->isChecked()};
}

QString MovieFileFilter() {
    // Builds one entry for all formats and one for each, parted by the ";;" that Qt's file dialogs
    // expect. Extensions mp4 and gif labelled A and B would give "Movies (*.mp4 *.gif);;A
    // (*.mp4);;B (*.gif)".
    QString all = QStringLiteral("Movies (");
    QString each;
    for (const MovieFormatChoice& choice : MovieFormatChoices) {
        const QString extension = QString::fromUtf8(choice.Extension.data(), static_cast<qsizetype>(choice.Extension.size()));
        // The text still ends in the opening bracket before the first extension, so a space is put
        // only before the later ones.
        if (!all.endsWith(QLatin1Char('('))) all += QLatin1Char(' ');
        all += QStringLiteral("*.") + extension;
        each += QStringLiteral(";;") + QString::fromUtf8(choice.Label.data(), static_cast<qsizetype>(choice.Label.size())) +
                QStringLiteral(" (*.") + extension + QLatin1Char(')');
    }
    return all + QLatin1Char(')') + each;
}

}  // namespace vantiro
