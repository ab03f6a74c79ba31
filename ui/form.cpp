#include "ui/form.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "ui/button_glyphs.h"
#include "ui/evolution_chart.h"
#include "ui/fonts.h"
#include "ui/form_layout.h"
#include "ui/map_view.h"
#include "ui/paint_box.h"
#include "ui/radio_group.h"
#include "model/run_driver.h"
#include "model/run_log.h"
#include "model/setting_choices.h"
#include "model/setting_table.h"

namespace vantiro {
namespace {

const QColor Navy(0, 0, 128);
const QColor Cream(255, 251, 240);
const QColor MedGray(160, 160, 164);
// The scroll-bar track has no palette role of its own; this is the usual desktop grey.
const QColor ScrollBarTrack(200, 200, 200);

/// Gives `widget` a background of `colour` and text of `textColour`.
void Colour(QWidget* widget, const QColor& colour, const QColor& textColour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    palette.setColor(QPalette::Button, colour);
    palette.setColor(QPalette::WindowText, textColour);
    palette.setColor(QPalette::ButtonText, textColour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

QColor SystemColour(QPalette::ColorRole role) { return QApplication::palette().color(role); }

/// An option group in the form's colours; the layout gives its caption, place and face.
RadioGroup* OptionGroup(QWidget* parent, const QStringList& items, int columns, int defaultItem, const QColor& colour) {
    auto* group = new RadioGroup(parent, QString(), items, columns, defaultItem);
    Colour(group, colour, Navy);
    return group;
}

/// The window's items of a setting the form shows, in their order: each label as the table of
/// settings reads it, and its caption.
struct OptionItems {
    std::vector<std::string_view> Labels;
    QStringList Captions;
};

template <typename T, std::size_t N>
OptionItems ItemsOf(const std::array<Choice<T>, N>& table) {
    OptionItems items;
    for (const Choice<T>& choice : table) {
        items.Labels.push_back(choice.Label);
        items.Captions.push_back(QString::fromUtf8(choice.Caption.data(), static_cast<qsizetype>(choice.Caption.size())));
    }
    return items;
}

/// The items of the setting `key`: its choices, or for the rounds and the search, which take any
/// number, the window's own few; none for a setting the form does not show.
OptionItems ItemsOf(SettingKey key) {
    switch (key) {
        case SettingKey::Groups: return ItemsOf(GroupChoices);
        case SettingKey::Discrimination: return ItemsOf(DiscriminationChoices);
        case SettingKey::Rounds: return ItemsOf(RoundChoices);
        case SettingKey::Search: return ItemsOf(SearchChoices);
        case SettingKey::Decay: return ItemsOf(DecayChoices);
        case SettingKey::Shape: return ItemsOf(ShapeChoices);
        default: return {};
    }
}

/// An option group of the items of `key` in the form's colours, the default settings' item chosen.
RadioGroup* SettingOption(QWidget* parent, SettingKey key, int columns, const QColor& colour) {
    const OptionItems items = ItemsOf(key);
    const auto initial = std::find(items.Labels.begin(), items.Labels.end(), SettingText(key, RunSettings{}));
    assert(initial != items.Labels.end());
    return OptionGroup(parent, items.Captions, columns, static_cast<int>(initial - items.Labels.begin()), colour);
}

/// The counters' boxes were made for the turns of 2,500 agents; a larger world's take up to
/// seven digits. Those that would not fit are shown in a face as much smaller as they need,
/// so the box keeps its place and the number stays whole.
void FitCounterFace(QLineEdit* counter, const QString& text, QFont face) {
    QStyleOptionFrame frame;
    frame.initFrom(counter);
    frame.lineWidth = counter->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, counter);
    // A line edit keeps two pixels free on either side of its text.
    const int room = counter->style()->subElementRect(QStyle::SE_LineEditContents, &frame, counter).width() - 4;
    for (int pixels = face.pixelSize(); pixels > 6 && QFontMetrics(face).horizontalAdvance(text) > room;) {
        face.setPixelSize(--pixels);
    }
    counter->setFont(face);
}

QString FaceName(FormFace face) {
    switch (face) {
        case FormFace::ProportionalGothic: return PGothic;
        case FormFace::MonospacedGothic: return Gothic;
        case FormFace::Georgia: return QStringLiteral("Georgia");
        case FormFace::ArialBlack: return QStringLiteral("Arial Black");
    }
    return PGothic;
}

QString Text(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

/// `place`'s face at `zoom`.
QFont FaceAt(const ControlPlace& place, double zoom) {
    // Rounded down: a text a pixel larger than its zoomed box would no longer fit it.
    return NamedFont(FaceName(place.Face), static_cast<int>(std::floor(place.Pixels * zoom)), place.Bold);
}

QRect Scaled(const QRect& bounds, double zoom) {
    // Both corners are rounded, so controls that meet at 100 % still meet.
    const QPoint topLeft(static_cast<int>(std::lround(bounds.x() * zoom)), static_cast<int>(std::lround(bounds.y() * zoom)));
    const QPoint end(static_cast<int>(std::lround((bounds.x() + bounds.width()) * zoom)),
                     static_cast<int>(std::lround((bounds.y() + bounds.height()) * zoom)));
    return {topLeft, QSize(end.x() - topLeft.x(), end.y() - topLeft.y())};
}

}  // namespace

MainForm::MainForm(QWidget* parent) : QWidget(parent) {
    setObjectName(Text(FormFont.Name));
    setAutoFillBackground(true);
    BuildControls();
    SetTabOrder();
    LayOut();
    FormCreate();
}

MainForm::~MainForm() = default;

template <typename Control>
Control* MainForm::Named(Control* control, std::string_view name) {
    const std::optional<ControlPlace> place = PlaceOf(name);
    assert(place && "every control of the form has its place in the layout");
    assert(control->parentWidget()->objectName() == Text(place->Parent.empty() ? FormFont.Name : place->Parent));
    control->setObjectName(Text(name));
    const QString caption = Text(place->Caption);
    if (auto* label = qobject_cast<QLabel*>(control)) label->setText(caption);
    if (auto* button = qobject_cast<QAbstractButton*>(control)) button->setText(caption);
    if (auto* group = qobject_cast<QGroupBox*>(control)) group->setTitle(caption);
    return control;
}

void MainForm::BuildControls() {
    // What each control is; its place, caption and face come from the layout.
    static_assert(PlaceOf("mapBox")->Bounds.size() == QSize(MapWidth, MapHeight), "the map's views draw a box of this size");
    mapBox = Named(new PaintBox(this, Qt::black), "mapBox");
    mapBox->SetSize(MapWidth, MapHeight);
    // The keyboard's place while a run is going; Tab passes it by.
    mapBox->setFocusPolicy(Qt::ClickFocus);
    evolutionChart = Named(new PaintBox(this, SystemColour(QPalette::Window)), "evolutionChart");
    constexpr QSize chartSize = PlaceOf("evolutionChart")->Bounds.size();
    evolutionChart->SetSize(chartSize.width(), chartSize.height());
    // Zoomed, the chart's picture is enlarged pixel by pixel, which suits its bands and axes;
    // its words are written again over it at the screen's pixels.
    evolutionChart->Overlay = [this](QPainter& painter) {
        if (zoom_ != 1) ChartCaptions(painter);
    };

    titleCaption = Named(new QLabel(this), "titleCaption");
    Colour(titleCaption, SystemColour(QPalette::ToolTipBase), Navy);
    versionCaption = Named(new QLabel(this), "versionCaption");
    Colour(versionCaption, SystemColour(QPalette::HighlightedText), SystemColour(QPalette::WindowText));
    for (QLabel* caption : {titleCaption, versionCaption}) caption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    roundCaption = Named(new QLabel(this), "roundCaption");
    turnCaption = Named(new QLabel(this), "turnCaption");
    for (QLabel* caption : {roundCaption, turnCaption}) caption->setAlignment(Qt::AlignCenter);
    roundCounter = Named(new QLineEdit(this), "roundCounter");
    turnCounter = Named(new QLineEdit(this), "turnCounter");

    startButton = Named(new QPushButton(CheckMarkGlyph(), QString(), this), "startButton");
    endButton = Named(new QPushButton(DoorGlyph(), QString(), this), "endButton");
    endButton->setDefault(true);
    connect(startButton, &QPushButton::clicked, this, &MainForm::StartClick);
    connect(endButton, &QPushButton::clicked, this, &MainForm::EndClick);

    runLog = Named(new QPlainTextEdit(this), "runLog");
    runLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    runLog->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    runLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    runLog->setTabChangesFocus(true);
    // The log is what the runs wrote, saved as it stands: a stray key must not add to it.
    runLog->setReadOnly(true);
    // A log that shows its last line keeps showing the last as lines come and as a zoom lays
    // them out anew; one scrolled back stays where the user put it.
    QScrollBar* logScroll = runLog->verticalScrollBar();
    connect(logScroll, &QScrollBar::valueChanged, this,
            [this, logScroll](int value) { logFollowing_ = value == logScroll->maximum(); });
    connect(logScroll, &QScrollBar::rangeChanged, this, [this, logScroll](int, int maximum) {
        if (logFollowing_) logScroll->setValue(maximum);
    });

    optionPanel = Named(new QFrame(this), "optionPanel");
    optionPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Colour(optionPanel, ScrollBarTrack, SystemColour(QPalette::WindowText));
    discriminationChoice =
        Named(SettingOption(optionPanel, SettingKey::Discrimination, 1, Cream), "discriminationChoice");
    variableThresholdBox = Named(new QCheckBox(optionPanel), "variableThresholdBox");
    Colour(variableThresholdBox, SystemColour(QPalette::Highlight), SystemColour(QPalette::WindowText));
    const QStringList factors{QStringLiteral("0.5"), QStringLiteral("1.0"), QStringLiteral("3.0"), QStringLiteral("5.0")};
    tFactorChoice = Named(OptionGroup(optionPanel, factors, 2, 1, Cream), "tFactorChoice");

    roundLimitChoice = Named(SettingOption(this, SettingKey::Rounds, 2, Cream), "roundLimitChoice");
    groupCountChoice = Named(SettingOption(this, SettingKey::Groups, 2, Cream), "groupCountChoice");
    searchChoice = Named(SettingOption(this, SettingKey::Search, 2, Cream), "searchChoice");
    decayChoice = Named(SettingOption(this, SettingKey::Decay, 2, Cream), "decayChoice");
    shapeChoice = Named(SettingOption(this, SettingKey::Shape, 2, MedGray), "shapeChoice");
    const QStringList distanceFactors{QStringLiteral("0.0"), QStringLiteral("0.5"), QStringLiteral("1.0"), QStringLiteral("1.5")};
    dFactorChoice = Named(OptionGroup(this, distanceFactors, 2, 0, Cream), "dFactorChoice");
    const QStringList thresholds{QStringLiteral("0.1"), QStringLiteral("0.3"), QStringLiteral("0.5"),
                                 QStringLiteral("0.7"), QStringLiteral("1.0"), QStringLiteral("2.0")};
    thresholdChoice = Named(OptionGroup(this, thresholds, 2, 2, MedGray), "thresholdChoice");

    // They keep their places on the form, but this model has no thresholds or factors: the
    // user should not have to find that out by trying them.
    const std::pair<QWidget*, QString> inert[] = {{thresholdChoice, thresholdChoice->title()},
                                                  {tFactorChoice, tFactorChoice->title()},
                                                  {dFactorChoice, dFactorChoice->title()},
                                                  {variableThresholdBox, variableThresholdBox->text()}};
    for (const auto& [control, caption] : inert) {
        control->setToolTip(QStringLiteral("\"%1\" has no effect in this model: it changes nothing in a run.").arg(caption));
    }
}

void MainForm::LayOut() {
    const QSize size = ZoomedSize();
    setMinimumSize(size);
    resize(size);
    setFont(FaceAt(FormFont, zoom_));
    for (const ControlPlace& place : FormLayout) {
        auto* control = findChild<QWidget*>(Text(place.Name));
        const QRect bounds = Scaled(place.Bounds, zoom_);
        if (auto* box = dynamic_cast<PaintBox*>(control)) {
            // A picture box keeps its picture's size; the zoom only shows it larger.
            box->move(bounds.topLeft());
            box->SetDisplayScale(zoom_);
        } else {
            control->setGeometry(bounds);
        }
        control->setFont(FaceAt(place, zoom_));
        // Stacked in the layout's order: later controls lie above earlier ones.
        control->raise();
    }
    if (!turnCounter->text().isEmpty()) FitCounterFace(turnCounter, turnCounter->text(), turnCounter->font());
}

void MainForm::ShowLogEnd() {
    // Its last line from its start, not scrolled off to the end of a long command line.
    runLog->moveCursor(QTextCursor::End);
    runLog->moveCursor(QTextCursor::StartOfLine);
    runLog->ensureCursorVisible();
    runLog->horizontalScrollBar()->setValue(0);
}

void MainForm::SetZoom(double zoom) {
    if (zoom == zoom_) return;
    zoom_ = zoom;
    LayOut();
}

QSize MainForm::ZoomedSize() const {
    return Scaled(QRect(QPoint(0, 0), FormNaturalSize), zoom_).size();
}

void MainForm::SetTabOrder() {
    // The form's keyboard order: the window's controls by their tab order, with the panel's
    // own controls in the panel's place; a radio group's place holds its items. The thin
    // strips under other controls cannot be seen, so the keyboard passes them by: what they
    // would change could not be seen either.
    for (RadioGroup* strip : {dFactorChoice, shapeChoice, thresholdChoice, tFactorChoice}) strip->SetKeyboardReachable(false);
    QList<QWidget*> order{startButton, endButton};
    auto addGroup = [&order](RadioGroup* group) {
        for (int i = 0; i < group->ItemCount(); ++i) order.push_back(group->Item(i));
    };
    addGroup(discriminationChoice);
    order.push_back(variableThresholdBox);
    order << roundCounter << turnCounter << runLog;
    for (RadioGroup* group : {roundLimitChoice, groupCountChoice, decayChoice, searchChoice}) addGroup(group);
    for (qsizetype i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

RunSettings MainForm::CurrentSettings() const {
    RunSettings settings;
    for (const SettingDescription& setting : SettingTable()) {
        const RadioGroup* group = OptionOf(setting.Key);
        if (group == nullptr) continue;
        // The chosen item's label, read as every front end reads the setting's text.
        std::string unread;
        const std::string label(ItemsOf(setting.Key).Labels[static_cast<std::size_t>(group->ItemIndex())]);
        setting.Put(*setting.Read(label, unread), settings);
    }
    return settings;
}

RadioGroup* MainForm::OptionOf(SettingKey key) const {
    switch (key) {
        case SettingKey::Groups: return groupCountChoice;
        case SettingKey::Discrimination: return discriminationChoice;
        case SettingKey::Rounds: return roundLimitChoice;
        case SettingKey::Search: return searchChoice;
        case SettingKey::Decay: return decayChoice;
        case SettingKey::Shape: return shapeChoice;
        default: return nullptr;
    }
}

void MainForm::SetRunGoing(bool going) {
    if (going == runGoing_) return;
    runGoing_ = going;
    startButton->setEnabled(!going || resumeShown_);
    // "End" leaves the keyboard order while a run lasts, playing or paused: no Tab reaches it
    // and no Enter presses it, so a run is lost only to a deliberate click, the close box or
    // Ctrl+Q. It wears no default frame meanwhile, which says as much.
    endButton->setFocusPolicy(going ? Qt::NoFocus : Qt::StrongFocus);
    endButton->setDefault(!going);
    // The keyboard's place is the map while a run lasts; back on "Start" afterwards, so that
    // the Enter that began a run begins the next one.
    if (going) {
        mapBox->setFocus(Qt::OtherFocusReason);
    } else if (mapBox->hasFocus()) {
        startButton->setFocus(Qt::OtherFocusReason);
    }
}

int MainForm::FormWidth() const { return frameGeometry().width(); }
int MainForm::FormHeight() const { return frameGeometry().height(); }

void MainForm::PaintB() {
    mapBox->SetSize(MapWidth, MapHeight);
    vantiro::PaintB(mapBox->canvas(), FormWidth(), FormHeight(), SystemColour(QPalette::Base));
    mapBox->Changed();
}

void MainForm::FormCreate() {
    StrategyMap();
    ProcessFrame();
}

void MainForm::StartClick() {
    if (StartClicked) StartClicked();
}

void MainForm::EndClick() { window()->close(); }

void MainForm::StrategyMap() {
    vantiro::StrategyMap(mapBox->canvas(), FormWidth(), FormHeight());
    mapBox->Changed();
}

void MainForm::DrawMap(const WorldState& world) {
    shownWorld_ = &world;
    // Worked out once per world, not at every move.
    if (!mapScale_ || mapScale_->Rows() != world.Rows() || mapScale_->Cols() != world.Cols()) {
        mapScale_.emplace(world.Rows(), world.Cols());
    }
    vantiro::DrawMap(mapBox->canvas(), *mapScale_, world);
    mapBox->Changed();
}

QImage MainForm::MapPicture() const {
    const QImage& box = mapBox->image();
    return mapScale_ ? box.copy(0, 0, mapScale_->Width(), mapScale_->Height()) : box;
}

void MainForm::ProcessFrame() {
    vantiro::ProcessFrame(evolutionChart->canvas(), FormWidth(), FormHeight());
    evolutionChart->Changed();
}

void MainForm::ShowRound(int32_t roundNo) { roundCounter->setText(QString::number(roundNo)); }

void MainForm::ShowTurn(int32_t turnNo) { turnShown_ = turnNo; }

void MainForm::ShowTurnCounter() {
    const QString text = QString::number(turnShown_);
    // Called every frame: the face is looked at again only when the number grows a digit or
    // loses one.
    if (text.size() != turnCounter->text().size()) {
        FitCounterFace(turnCounter, text, FaceAt(*PlaceOf("turnCounter"), zoom_));
    }
    turnCounter->setText(text);
}

void MainForm::LogRunCommand(const std::string& command) {
    runCommandText_ = QStringLiteral("# ") + QString::fromStdString(command);
    runLog->appendPlainText(runCommandText_);
    runCommandLine_ = runLog->document()->lastBlock().blockNumber();
}

void MainForm::ReviseRunCommand(const std::string& command) {
    // Unless the user cleared the log or changed that line meanwhile: then there is no line of
    // this run's to revise.
    const QTextBlock line = runLog->document()->findBlockByNumber(runCommandLine_);
    if (!line.isValid() || line.text() != runCommandText_) return;
    runCommandText_ = QStringLiteral("# ") + QString::fromStdString(command);
    QTextCursor edit(line);
    edit.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    edit.insertText(runCommandText_);
}

void MainForm::ShowResume(bool resume) {
    if (resume == resumeShown_) return;
    resumeShown_ = resume;
    // "Resume from here" would not fit the button: the menu item and the tooltip say it.
    startButton->setText(resume ? QStringLiteral("Resume") : QStringLiteral("Start"));
    startButton->setToolTip(resume ? QStringLiteral("Resume from here: the run plays on from the round shown") : QString());
    startButton->setEnabled(resume || !runGoing_);
}

void MainForm::ShowLogLines(std::optional<int> lines) {
    if (!lines && !fullLog_) return;
    if (!fullLog_) fullLog_ = runLog->toPlainText();
    const QString shown = lines ? fullLog_->split(QLatin1Char('\n')).mid(0, *lines).join(QLatin1Char('\n')) : *fullLog_;
    if (!lines) fullLog_.reset();
    if (shown != runLog->toPlainText()) {
        runLog->setPlainText(shown);
        // The last line shown is the one the moment wrote.
        ShowLogEnd();
    }
}

int MainForm::LogLines() const {
    return fullLog_ ? static_cast<int>(fullLog_->count(QLatin1Char('\n'))) + 1 : runLog->blockCount();
}

void MainForm::RepaintCell(int32_t row, int32_t col, int32_t group) {
    assert(shownWorld_ != nullptr && mapScale_);
    vantiro::RepaintCell(mapBox->canvas(), *mapScale_, *shownWorld_, row, col, group);
    // One pending update of the whole box: collecting thousands of cell rectangles a round
    // would cost more than drawing the box.
    mapBox->Changed();
}

void MainForm::DrawProcess(const WorldState& world, int32_t iRound) {
    vantiro::DrawProcess(evolutionChart->canvas(), world, iRound);
    evolutionChart->Changed();
}

void MainForm::LogRound(int32_t roundNo, int32_t movesThisRound) {
    ShowTurnCounter();
    runLog->appendPlainText(QString::fromStdString(LogRoundText(roundNo, movesThisRound)));
}

void MainForm::FinalReport(const WorldState& world) {
    const std::string separator = QLocale().decimalPoint().toStdString();
    for (const std::string& line : FinalReportLines(world, separator)) {
        runLog->appendPlainText(QString::fromStdString(line));
    }
}

void MainForm::keyPressEvent(QKeyEvent* event) {
    // Enter clicks the focused button, or else the default button "End" (but not while a run
    // is going: the map has the focus then, and a stray Enter must not end the program). A
    // held Enter presses once: its repeats would start run after run and wipe each result.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (event->isAutoRepeat()) return;
        if (auto* button = qobject_cast<QPushButton*>(focusWidget())) {
            button->click();
        } else if (!runGoing_) {
            endButton->click();
        }
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace vantiro
