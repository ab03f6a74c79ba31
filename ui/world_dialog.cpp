#include "ui/world_dialog.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

#include "model/decimal_number.h"
#include "ui/focus_ring.h"
#include "io/setting_text.h"
#include "ui/typed_number.h"
#include "ui/world_caption.h"
#include "model/world_request.h"
#include "model/setting_table.h"

namespace vantiro {
namespace {

QString Number(int64_t value) { return QString::number(value); }

/// A field's text as the readers take it.
std::string TextOf(const QLineEdit* field) { return field->text().toStdString(); }

/// A number field's text as the readers take it: typed in the user's locale or in the C form.
std::string NumberOf(const QLineEdit* field) { return CFormOf(field->text(), field->locale()); }

}  // namespace

WorldDialog::WorldDialog(const RunSettings& next, QWidget* parent)
    : QDialog(parent),
      RowsField(new QLineEdit(this)),
      ColsField(new QLineEdit(this)),
      AgentsField(new QLineEdit(this)),
      DensityField(new QLineEdit(this)),
      SharesField(new QLineEdit(this)),
      RadiusField(new QLineEdit(this)),
      StartField(new QLineEdit(this)),
      BrowseButton(new QPushButton(QStringLiteral("&Browse..."), this)),
      DefaultsButton(nullptr),
      Message(new QLabel(this)),
      next_(next),
      settings_(next) {
    setWindowTitle(QStringLiteral("Vantiro 2021: World"));
    // The style's own focus marks hardly show on the default button and the fields.
    new FocusRing(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("The world of every later run. An empty field takes the default."), this));
    auto* form = new QFormLayout;
    const auto add = [this, form](const QString& caption, QWidget* field, const QString& hint) {
        auto* row = new QVBoxLayout;
        row->setSpacing(1);
        row->addWidget(field);
        auto* note = new QLabel(hint, this);
        note->setWordWrap(true);
        note->setEnabled(false);
        row->addWidget(note);
        auto* label = new QLabel(caption, this);
        // The caption's underlined letter takes the keyboard to the field.
        label->setBuddy(field == StartField->parentWidget() ? StartField : field);
        form->addRow(label, row);
    };
    const QString side = QStringLiteral("%1 to %2, at least 2 x radius + 1").arg(2 * MinRadius + 1).arg(MaxSide);
    add(QStringLiteral("&Rows:"), RowsField, QStringLiteral("along x, left to right; ") + side);
    add(QStringLiteral("&Columns:"), ColsField, QStringLiteral("along y, top to bottom; ") + side);
    add(QStringLiteral("&Agents:"), AgentsField, QStringLiteral("1 to the cells less one; empty: cells x 100 / 121"));
    add(QStringLiteral("or de&nsity:"), DensityField,
        QStringLiteral("instead of agents: a decimal between 0 and 1 such as 0.8, times the cells"));
    add(QStringLiteral("&Shares:"), SharesField,
        QStringLiteral("percent of the agents per group, %1 to %2 whole numbers of at least 1 with slashes, "
                       "summing to 100 (60/40); their count sets N Groups; empty: the defaults of N Groups")
            .arg(MinGroups)
            .arg(MaxGroups));
    add(QStringLiteral("Field ra&dius:"), RadiusField,
        QStringLiteral("%1 to %2: the impact sums the cells within this many steps").arg(MinRadius).arg(MaxRadius));
    auto* start = new QWidget(this);
    auto* startRow = new QHBoxLayout(start);
    startRow->setContentsMargins(0, 0, 0, 0);
    startRow->addWidget(StartField, 1);
    startRow->addWidget(BrowseButton);
    add(QStringLiteral("Start &map:"), start,
        QStringLiteral("a file as --grid-out writes it (a line per row, a digit per cell, 0 for empty); it fixes the "
                       "size, the agents and the groups, and the seed then drives only the shuffles and ties"));
    layout->addLayout(form);
    Message->setWordWrap(true);
    Message->hide();
    layout->addWidget(Message);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::RestoreDefaults, this);
    DefaultsButton = buttons->button(QDialogButtonBox::RestoreDefaults);
    DefaultsButton->setText(QStringLiteral("De&faults"));
    connect(buttons, &QDialogButtonBox::accepted, this, &WorldDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &WorldDialog::reject);
    connect(DefaultsButton, &QPushButton::clicked, this, &WorldDialog::ShowDefaults);
    layout->addWidget(buttons);
    // Room for the notes on few lines; always as large as its contents, the message included.
    for (QWidget* field : {static_cast<QWidget*>(RowsField), static_cast<QWidget*>(start)}) field->setMinimumWidth(400);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    ChooseStartFile = [this] {
        return QFileDialog::getOpenFileName(this, QStringLiteral("Start map"), StartField->text());
    };
    connect(BrowseButton, &QPushButton::clicked, this, [this] {
        const QString path = ChooseStartFile();
        if (!path.isEmpty()) StartField->setText(path);
    });
    connect(StartField, &QLineEdit::textChanged, this, &WorldDialog::FollowStartField);
    for (QLineEdit* field : {RowsField, ColsField}) {
        connect(field, &QLineEdit::textChanged, this, &WorldDialog::ShowDefaultsInPlaceholders);
    }

    const WorldSettings& world = next.World;
    RowsField->setText(Number(RowsOf(next)));
    ColsField->setText(Number(ColsOf(next)));
    if (world.Agents != 0 || world.Start) AgentsField->setText(Number(AgentsOf(next)));
    if (GroupsFixedBy(world) && !world.Start) {
        SharesField->setText(QString::fromStdString(SharesText(world.Shares, next.GroupCount)));
    }
    RadiusField->setText(Number(world.Radius));
    if (world.Start) StartField->setText(QString::fromStdString(world.Start->Source));
    FollowStartField();
    ShowDefaultsInPlaceholders();
    // Typing replaces what the first field holds, as in the seed dialog.
    (RowsField->isEnabled() ? RowsField : RadiusField)->selectAll();
}

void WorldDialog::ShowDefaults() {
    const WorldSettings defaults;
    for (QLineEdit* field : {AgentsField, DensityField, SharesField, StartField}) field->clear();
    RowsField->setText(Number(defaults.Rows));
    ColsField->setText(Number(defaults.Cols));
    RadiusField->setText(Number(defaults.Radius));
    Message->hide();
}

void WorldDialog::FollowStartField() {
    const bool fromMap = !StartField->text().isEmpty();
    for (QLineEdit* field : {RowsField, ColsField, AgentsField, DensityField, SharesField}) field->setEnabled(!fromMap);
}

void WorldDialog::ShowDefaultsInPlaceholders() {
    std::string ignored;
    const auto rows = ParseSide(NumberOf(RowsField), ignored);
    const auto cols = ParseSide(NumberOf(ColsField), ignored);
    AgentsField->setPlaceholderText(rows && cols ? Number(DefaultAgents(*rows, *cols)) : QString());
    SharesField->setPlaceholderText(QString::fromStdString(SharesText(DefaultShares(next_.GroupCount), next_.GroupCount)));
}

void WorldDialog::Refuse(QLineEdit* field, const QString& name, const std::string& reason) {
    Message->setText(QStringLiteral("%1: %2.").arg(name, QString::fromStdString(reason)));
    Message->show();
    if (field != nullptr) {
        field->setFocus();
        field->selectAll();
    }
}

void WorldDialog::accept() {
    // Each field is read as the command line reads its option; an empty one is not given.
    WorldRequest request;
    std::string error;
    const auto read = [&error](QLineEdit* field, auto parse, auto& into) {
        if (!field->isEnabled() || field->text().isEmpty()) return true;
        const std::string number = NumberOf(field);
        into = parse(number, error);
        if (!into) error = QuotingTyped(error, number, field->text());
        return into.has_value();
    };
    const std::pair<QLineEdit*, QString> names[] = {
        {RowsField, QStringLiteral("Rows")},     {ColsField, QStringLiteral("Columns")},
        {AgentsField, QStringLiteral("Agents")}, {DensityField, QStringLiteral("Density")},
        {SharesField, QStringLiteral("Shares")}, {RadiusField, QStringLiteral("Field radius")},
        {StartField, QStringLiteral("Start map")}};
    const auto nameOf = [&names](QLineEdit* field) {
        return std::find_if(std::begin(names), std::end(names), [field](const auto& n) { return n.first == field; })->second;
    };
    // Any count that fits, 0 too, as the command lines read it: one that the world cannot hold
    // is refused with that world's range once the world is known.
    const auto agents = [](const std::string& text, std::string& why) -> std::optional<int32_t> {
        if (const auto count = ParseDecimal(text, 0, std::numeric_limits<int32_t>::max())) return static_cast<int32_t>(*count);
        return ParseAgents(text, why);
    };
    const auto shares = [&request](const std::string& text, std::string& why) {
        return ParseShares(text, request.ShareCount, why);
    };
    // The first field that does not read is the one named.
    QLineEdit* unread = !read(RowsField, ParseSide, request.Rows)             ? RowsField
                        : !read(ColsField, ParseSide, request.Cols)           ? ColsField
                        : !read(AgentsField, agents, request.Agents)          ? AgentsField
                        : !read(DensityField, ParseDensity, request.Density)  ? DensityField
                        : !read(SharesField, shares, request.Shares)          ? SharesField
                        : !read(RadiusField, ParseRadius, request.Radius)     ? RadiusField
                                                                              : nullptr;
    if (unread == AgentsField) {
        // Not a number at all: the range named is the world's, where the rows and columns give one.
        RunSettings sized = next_;
        sized.World = WorldSettings{};
        if (!ApplyWorld(request, false, sized)) {
            error = QuotingTyped(NotAgentsOf(NumberOf(AgentsField), int64_t{RowsOf(sized)} * ColsOf(sized)), NumberOf(AgentsField),
                                 AgentsField->text());
        }
    }
    if (unread != nullptr) return Refuse(unread, nameOf(unread), error);
    if (!StartField->text().isEmpty()) {
        request.Start = ReadStartMap(TextOf(StartField), error, nullptr, MapFiles::Regular);
        if (!request.Start) return Refuse(StartField, nameOf(StartField), error);
    }

    // The whole world, checked with the form's options, as the runner checks its options.
    RunSettings settings = next_;
    settings.World = WorldSettings{};
    if (const auto problem = ApplyWorld(request, false, settings)) {
        if (problem->Key == SettingKey::Search) {
            // The form's option, which the world's smaller side limits.
            QLineEdit* side = request.Start ? StartField : ColsOf(settings) < RowsOf(settings) ? ColsField : RowsField;
            return Refuse(side, QStringLiteral("SearchDist"),
                          problem->Reason + "; choose a smaller SearchDist on the form first, or a larger world");
        }
        const std::pair<SettingKey, QLineEdit*> fields[] = {
            {SettingKey::Rows, RowsField},       {SettingKey::Cols, ColsField},     {SettingKey::Size, RowsField},
            {SettingKey::Agents, AgentsField},   {SettingKey::Density, DensityField}, {SettingKey::Shares, SharesField},
            {SettingKey::Radius, RadiusField},   {SettingKey::Start, StartField}};
        QLineEdit* field = nullptr;
        for (const auto& [key, candidate] : fields) {
            if (problem->Key == key) field = candidate;
        }
        return Refuse(field, field ? nameOf(field) : QString::fromUtf8(SettingName(problem->Key)), problem->Reason);
    }
    settings_ = settings;
    Message->hide();
    QDialog::accept();
}

}  // namespace vantiro
