#include "form.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cassert>

#include "button_glyphs.h"
#include "evolution_chart.h"
#include "fonts.h"
#include "map_view.h"
#include "paint_box.h"
#include "radio_group.h"
#include "run_driver.h"
#include "run_log.h"
#include "setting_choices.h"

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

RadioGroup* OptionGroup(QWidget* parent, const QString& caption, const QStringList& items, int columns,
                        int defaultItem, QRect bounds, const QColor& colour, const QString& face) {
    auto* group = new RadioGroup(parent, caption, items, columns, defaultItem);
    group->setGeometry(bounds);
    group->setFont(NamedFont(face, 13, true));
    Colour(group, colour, Navy);
    return group;
}

/// The window's items of a setting, in its table's order.
template <typename T, std::size_t N>
QStringList Captions(const std::array<Choice<T>, N>& table) {
    QStringList captions;
    for (const Choice<T>& choice : table) captions.push_back(QString::fromUtf8(choice.Caption.data(), static_cast<qsizetype>(choice.Caption.size())));
    return captions;
}

/// The item of `value`, which the window shows chosen as it opens.
template <typename T, std::size_t N>
int ItemOf(const std::array<Choice<T>, N>& table, T value) {
    return *ItemOfValue(table, value);
}

/// The value of the item chosen in `group`.
template <typename T, std::size_t N>
T Chosen(const std::array<Choice<T>, N>& table, const RadioGroup* group) {
    return table[static_cast<std::size_t>(group->ItemIndex())].Value;
}

/// The face of the two counters.
QFont CounterFont() { return NamedFont(PGothic, 13); }

/// The counters' boxes were made for the turns of 2,500 agents; a larger world's take up to
/// seven digits. Those that would not fit are shown in a face as much smaller as they need,
/// so the box keeps its place and the number stays whole.
void FitCounterFace(QLineEdit* counter, const QString& text) {
    QStyleOptionFrame frame;
    frame.initFrom(counter);
    frame.lineWidth = counter->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, counter);
    // A line edit keeps two pixels free on either side of its text.
    const int room = counter->style()->subElementRect(QStyle::SE_LineEditContents, &frame, counter).width() - 4;
    QFont face = CounterFont();
    for (int pixels = face.pixelSize(); pixels > 6 && QFontMetrics(face).horizontalAdvance(text) > room;) {
        face.setPixelSize(--pixels);
    }
    counter->setFont(face);
}

QLabel* Caption(QWidget* parent, const QString& text, QRect bounds, const QFont& font, Qt::Alignment align) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(bounds);
    label->setFont(font);
    label->setAlignment(align);
    return label;
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Form1"));
    resize(FormClientWidth, FormClientHeight);
    setMinimumSize(FormClientWidth, FormClientHeight);
    setFont(NamedFont(PGothic, 16, true));
    setAutoFillBackground(true);
    BuildControls();
    SetTabOrder();
    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::BuildControls() {
    // Later controls lie above earlier ones, so they are created in the form's order.
    Label3 = Caption(this, QStringLiteral("Iteration"), {608, 76, 66, 16}, NamedFont(QStringLiteral("Georgia"), 13, true),
                     Qt::AlignCenter);
    MapBox = new PaintBox(this, Qt::black);
    MapBox->move(30, 46);
    MapBox->SetSize(MapWidth, MapHeight);
    MapBox->setFont(NamedFont(QStringLiteral("Arial Black"), 11));
    // The keyboard's place while a run is going; Tab passes it by.
    MapBox->setFocusPolicy(Qt::ClickFocus);
    ProcessBox = new PaintBox(this, SystemColour(QPalette::Window));
    ProcessBox->move(486, 142);
    ProcessBox->SetSize(251, 352);
    ProcessBox->setFont(NamedFont(PGothic, 11));
    Label2 = Caption(this, QStringLiteral("Round"), {608, 46, 48, 16}, NamedFont(QStringLiteral("Georgia"), 13, true),
                     Qt::AlignCenter);

    Panel1 = new QFrame(this);
    Panel1->setGeometry(198, 507, 497, 182);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setFont(NamedFont(PGothic, 16, true));
    Colour(Panel1, ScrollBarTrack, SystemColour(QPalette::WindowText));
    const RunSettings defaults;
    RadioGroup2 = OptionGroup(Panel1, QStringLiteral("Minority Discr"), Captions(DiscriminationChoices), 1,
                              ItemOf(DiscriminationChoices, defaults.MinorityDiscrimination), {14, 90, 125, 69}, Cream,
                              Gothic);
    CheckBox1 = new QCheckBox(QStringLiteral("variable thrs"), Panel1);
    CheckBox1->setGeometry(257, 160, 128, 17);
    Colour(CheckBox1, SystemColour(QPalette::Highlight), SystemColour(QPalette::WindowText));
    RadioGroup8 = OptionGroup(Panel1, QStringLiteral("t_factor"),
                              {QStringLiteral("0.5"), QStringLiteral("1.0"), QStringLiteral("3.0"), QStringLiteral("5.0")}, 2,
                              1, {147, 167, 89, 3}, Cream, PGothic);

    const QFont buttonFont = NamedFont(Gothic, 13, true);
    BitBtn1 = new QPushButton(CheckMarkGlyph(), QStringLiteral("Start"), this);
    BitBtn1->setGeometry(590, 600, 72, 24);
    BitBtn1->setFont(buttonFont);
    BitBtn2 = new QPushButton(DoorGlyph(), QStringLiteral("End"), this);
    BitBtn2->setGeometry(590, 636, 72, 24);
    BitBtn2->setFont(buttonFont);
    BitBtn2->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, &TForm1::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TForm1::BitBtn2Click);

    Edit1 = new QLineEdit(this);
    Edit1->setGeometry(692, 40, 40, 21);
    Edit1->setFont(CounterFont());
    Edit2 = new QLineEdit(this);
    Edit2->setGeometry(692, 72, 40, 21);
    Edit2->setFont(CounterFont());
    Memo1 = new QPlainTextEdit(this);
    Memo1->setGeometry(30, 520, 160, 152);
    Memo1->setFont(NamedFont(PGothic, 13));
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setTabChangesFocus(true);

    RadioGroup1 = OptionGroup(this, QStringLiteral("Rounds"), Captions(RoundChoices), 2,
                              ItemOf(RoundChoices, defaults.RoundLimit), {212, 529, 125, 60}, Cream, Gothic);
    StaticText1 = Caption(this, QStringLiteral("Vantiro 2021 move model"), {30, 9, 371, 34},
                          NamedFont(QStringLiteral("Arial Black"), 21), Qt::AlignLeft | Qt::AlignTop);
    Colour(StaticText1, SystemColour(QPalette::ToolTipBase), Navy);
    StaticText2 = Caption(this, QStringLiteral("Demo Ver.4  2021.07.09"), {429, 11, 213, 27},
                          NamedFont(QStringLiteral("Arial Black"), 16), Qt::AlignLeft | Qt::AlignTop);
    Colour(StaticText2, SystemColour(QPalette::HighlightedText), SystemColour(QPalette::WindowText));
    RadioGroup3 = OptionGroup(this, QStringLiteral("N Groups"), Captions(GroupChoices), 2,
                              ItemOf(GroupChoices, defaults.GroupCount), {345, 529, 133, 60}, Cream, PGothic);
    RadioGroup4 = OptionGroup(this, QStringLiteral("d_factor"),
                              {QStringLiteral("0.0"), QStringLiteral("0.5"), QStringLiteral("1.0"), QStringLiteral("1.5")}, 2,
                              0, {345, 662, 89, 4}, Cream, PGothic);
    RadioGroup5 = OptionGroup(this, QStringLiteral("Distance Par"), Captions(DecayChoices), 2,
                              ItemOf(DecayChoices, defaults.DecayOption), {486, 529, 156, 63}, Cream, PGothic);
    RadioGroup6 = OptionGroup(this, QStringLiteral("impact(dist)"), Captions(ShapeChoices), 2,
                              ItemOf(ShapeChoices, defaults.Shape), {455, 648, 127, 5}, MedGray, PGothic);
    RadioGroup7 = OptionGroup(this, QStringLiteral("Threshold"),
                              {QStringLiteral("0.1"), QStringLiteral("0.3"), QStringLiteral("0.5"), QStringLiteral("0.7"),
                               QStringLiteral("1.0"), QStringLiteral("2.0")},
                              2, 2, {454, 622, 88, 5}, MedGray, PGothic);
    RadioGroup9 = OptionGroup(this, QStringLiteral("SearchDist"), Captions(SearchChoices), 2,
                              ItemOf(SearchChoices, defaults.Search), {345, 600, 133, 60}, Cream, PGothic);

    const std::pair<QWidget*, const char*> names[] = {
        {MapBox, "MapBox"},           {ProcessBox, "ProcessBox"},   {BitBtn1, "BitBtn1"},
        {BitBtn2, "BitBtn2"},         {Panel1, "Panel1"},           {Edit1, "Edit1"},
        {Edit2, "Edit2"},             {Memo1, "Memo1"},             {RadioGroup1, "RadioGroup1"},
        {RadioGroup2, "RadioGroup2"}, {RadioGroup3, "RadioGroup3"}, {RadioGroup4, "RadioGroup4"},
        {RadioGroup5, "RadioGroup5"}, {Label2, "Label2"},           {Label3, "Label3"},
        {StaticText1, "StaticText1"}, {StaticText2, "StaticText2"}, {RadioGroup6, "RadioGroup6"},
        {RadioGroup7, "RadioGroup7"}, {CheckBox1, "CheckBox1"},     {RadioGroup8, "RadioGroup8"},
        {RadioGroup9, "RadioGroup9"}};
    for (const auto& [widget, name] : names) widget->setObjectName(QString::fromLatin1(name));

    // They keep their places on the form, but this model has no thresholds or factors: the
    // user should not have to find that out by trying them.
    const std::pair<QWidget*, QString> inert[] = {{RadioGroup7, RadioGroup7->title()},
                                                  {RadioGroup8, RadioGroup8->title()},
                                                  {RadioGroup4, RadioGroup4->title()},
                                                  {CheckBox1, CheckBox1->text()}};
    for (const auto& [control, caption] : inert) {
        control->setToolTip(QStringLiteral("\"%1\" has no effect in this model: it changes nothing in a run.").arg(caption));
    }
}

void TForm1::SetTabOrder() {
    // The form's keyboard order: the window's controls by their tab order, with the panel's
    // own controls in the panel's place; a radio group's place holds its items. The thin
    // strips under other controls cannot be seen, so the keyboard passes them by: what they
    // would change could not be seen either.
    for (RadioGroup* strip : {RadioGroup4, RadioGroup6, RadioGroup7, RadioGroup8}) strip->SetKeyboardReachable(false);
    QList<QWidget*> order{BitBtn1, BitBtn2};
    auto addGroup = [&order](RadioGroup* group) {
        for (int i = 0; i < group->ItemCount(); ++i) order.push_back(group->Item(i));
    };
    addGroup(RadioGroup2);
    order.push_back(CheckBox1);
    order << Edit1 << Edit2 << Memo1;
    for (RadioGroup* group : {RadioGroup1, RadioGroup3, RadioGroup5, RadioGroup9}) addGroup(group);
    for (qsizetype i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

RunSettings TForm1::CurrentSettings() const {
    RunSettings settings;
    settings.GroupCount = Chosen(GroupChoices, RadioGroup3);
    settings.MinorityDiscrimination = Chosen(DiscriminationChoices, RadioGroup2);
    settings.RoundLimit = Chosen(RoundChoices, RadioGroup1);
    settings.Search = Chosen(SearchChoices, RadioGroup9);
    settings.DecayOption = Chosen(DecayChoices, RadioGroup5);
    settings.Shape = Chosen(ShapeChoices, RadioGroup6);
    return settings;
}

void TForm1::SetRunGoing(bool going) {
    if (going == runGoing_) return;
    runGoing_ = going;
    BitBtn1->setEnabled(!going || resumeShown_);
    // "End" leaves the keyboard order while a run lasts, playing or paused: no Tab reaches it
    // and no Enter presses it, so a run is lost only to a deliberate click, the close box or
    // Ctrl+Q. It wears no default frame meanwhile, which says as much.
    BitBtn2->setFocusPolicy(going ? Qt::NoFocus : Qt::StrongFocus);
    BitBtn2->setDefault(!going);
    // The keyboard's place is the map while a run lasts; back on "Start" afterwards, so that
    // the Enter that began a run begins the next one.
    if (going) {
        MapBox->setFocus(Qt::OtherFocusReason);
    } else if (MapBox->hasFocus()) {
        BitBtn1->setFocus(Qt::OtherFocusReason);
    }
}

int TForm1::FormWidth() const { return frameGeometry().width(); }
int TForm1::FormHeight() const { return frameGeometry().height(); }

void TForm1::PaintB() {
    MapBox->SetSize(MapWidth, MapHeight);
    vantiro::PaintB(MapBox->canvas(), FormWidth(), FormHeight(), SystemColour(QPalette::Base));
    MapBox->Changed();
}

void TForm1::FormCreate() {
    StrategyMap();
    ProcessFrame();
}

void TForm1::BitBtn1Click() {
    if (StartClicked) StartClicked();
}

void TForm1::BitBtn2Click() { window()->close(); }

void TForm1::StrategyMap() {
    vantiro::StrategyMap(MapBox->canvas(), FormWidth(), FormHeight());
    MapBox->Changed();
}

void TForm1::DrawMap(const WorldState& world) {
    shownWorld_ = &world;
    // Worked out once per world, not at every move.
    if (!mapScale_ || mapScale_->Rows() != world.Rows || mapScale_->Cols() != world.Cols) {
        mapScale_.emplace(world.Rows, world.Cols);
    }
    vantiro::DrawMap(MapBox->canvas(), *mapScale_, world);
    MapBox->Changed();
}

void TForm1::ProcessFrame() {
    vantiro::ProcessFrame(ProcessBox->canvas(), FormWidth(), FormHeight());
    ProcessBox->Changed();
}

void TForm1::ShowRound(int32_t roundNo) { Edit1->setText(QString::number(roundNo)); }

void TForm1::ShowTurn(int32_t turnNo) { turnShown_ = turnNo; }

void TForm1::ShowTurnCounter() {
    const QString text = QString::number(turnShown_);
    // Called every frame: the face is looked at again only when the number grows a digit or
    // loses one.
    if (text.size() != Edit2->text().size()) FitCounterFace(Edit2, text);
    Edit2->setText(text);
}

void TForm1::LogRunCommand(const std::string& command) {
    runCommandText_ = QStringLiteral("# ") + QString::fromStdString(command);
    Memo1->appendPlainText(runCommandText_);
    runCommandLine_ = Memo1->document()->lastBlock().blockNumber();
}

void TForm1::ReviseRunCommand(const std::string& command) {
    // Unless the user cleared the log or changed that line meanwhile: then there is no line of
    // this run's to revise.
    const QTextBlock line = Memo1->document()->findBlockByNumber(runCommandLine_);
    if (!line.isValid() || line.text() != runCommandText_) return;
    runCommandText_ = QStringLiteral("# ") + QString::fromStdString(command);
    QTextCursor edit(line);
    edit.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    edit.insertText(runCommandText_);
}

void TForm1::ShowResume(bool resume) {
    if (resume == resumeShown_) return;
    resumeShown_ = resume;
    // "Resume from here" would not fit the button: the menu item and the tooltip say it.
    BitBtn1->setText(resume ? QStringLiteral("Resume") : QStringLiteral("Start"));
    BitBtn1->setToolTip(resume ? QStringLiteral("Resume from here: the run plays on from the round shown") : QString());
    BitBtn1->setEnabled(resume || !runGoing_);
}

void TForm1::ShowLogLines(std::optional<int> lines) {
    if (!lines && !fullLog_) return;
    if (!fullLog_) fullLog_ = Memo1->toPlainText();
    const QString shown = lines ? fullLog_->split(QLatin1Char('\n')).mid(0, *lines).join(QLatin1Char('\n')) : *fullLog_;
    if (!lines) fullLog_.reset();
    if (shown != Memo1->toPlainText()) {
        Memo1->setPlainText(shown);
        // The last line shown is the one the moment wrote.
        Memo1->moveCursor(QTextCursor::End);
    }
}

int TForm1::LogLines() const {
    return fullLog_ ? static_cast<int>(fullLog_->count(QLatin1Char('\n'))) + 1 : Memo1->blockCount();
}

void TForm1::RepaintCell(int32_t row, int32_t col, int32_t group) {
    assert(shownWorld_ != nullptr && mapScale_);
    vantiro::RepaintCell(MapBox->canvas(), *mapScale_, *shownWorld_, row, col, group);
    // One pending update of the whole box: collecting thousands of cell rectangles a round
    // would cost more than drawing the box.
    MapBox->Changed();
}

void TForm1::DrawProcess(const WorldState& world, int32_t iRound) {
    vantiro::DrawProcess(ProcessBox->canvas(), world, iRound);
    ProcessBox->Changed();
}

void TForm1::LogRound(int32_t roundNo, int32_t movesThisRound) {
    ShowTurnCounter();
    Memo1->appendPlainText(QString::fromStdString(LogRoundText(roundNo, movesThisRound)));
}

void TForm1::FinalReport(const WorldState& world) {
    const std::string separator = QLocale().decimalPoint().toStdString();
    for (const std::string& line : FinalReportLines(world, separator)) {
        Memo1->appendPlainText(QString::fromStdString(line));
    }
}

void TForm1::keyPressEvent(QKeyEvent* event) {
    // Enter clicks the focused button, or else the default button "End" (but not while a run
    // is going: the map has the focus then, and a stray Enter must not end the program). A
    // held Enter presses once: its repeats would start run after run and wipe each result.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (event->isAutoRepeat()) return;
        if (auto* button = qobject_cast<QPushButton*>(focusWidget())) {
            button->click();
        } else if (!runGoing_) {
            BitBtn2->click();
        }
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace vantiro
