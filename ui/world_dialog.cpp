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
#include <string_view>
#include <utility>
#include <variant>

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

/// The reader of the setting `key` in the table, giving its value as a T.
template <typename T>
auto TableReader(SettingKey key) {
    return [key](const std::string& text, std::string& error) -> std::optional<T> {
        auto value = Describe(key).Read(text, error);
        if (!value) return std::nullopt;
        return std::get<T>(std::move(*value));
    };
}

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
    // Each field by the setting it gives, which also names it in a message.
    const auto add = [this, form](SettingKey key, const QString& caption, QLineEdit* edit, QWidget* field,
                                  const QString& hint) {
        fields_.emplace_back(key, edit);
        auto* row = new QVBoxLayout;
        row->setSpacing(1);
        row->addWidget(field);
        auto* note = new QLabel(hint, this);
        note->setWordWrap(true);
        note->setEnabled(false);
        row->addWidget(note);
        auto* label = new QLabel(caption, this);
        // The caption's underlined letter takes the keyboard to the field.
        label->setBuddy(edit);
        form->addRow(label, row);
    };
    const QString side = QStringLiteral("%1 to %2, at least 2 x radius + 1").arg(2 * MinRadius + 1).arg(MaxSide);
    add(SettingKey::Rows, QStringLiteral("&Rows:"), RowsField, RowsField, QStringLiteral("along x, left to right; ") + side);
    add(SettingKey::Cols, QStringLiteral("&Columns:"), ColsField, ColsField, QStringLiteral("along y, top to bottom; ") + side);
    add(SettingKey::Agents, QStringLiteral("&Agents:"), AgentsField, AgentsField,
        QStringLiteral("1 to the cells less one; empty: cells x 100 / 121"));
    add(SettingKey::Density, QStringLiteral("or de&nsity:"), DensityField, DensityField,
        QStringLiteral("instead of agents: a decimal between 0 and 1 such as 0.8, times the cells"));
    add(SettingKey::Shares, QStringLiteral("&Shares:"), SharesField, SharesField,
        QStringLiteral("percent of the agents per group, %1 to %2 whole numbers of at least 1 with slashes, "
                       "summing to 100 (60/40); their count sets N Groups; empty: the defaults of N Groups")
            .arg(MinGroups)
            .arg(MaxGroups));
    add(SettingKey::Radius, QStringLiteral("Field ra&dius:"), RadiusField, RadiusField,
        QStringLiteral("%1 to %2: the impact sums the cells within this many steps").arg(MinRadius).arg(MaxRadius));
    auto* start = new QWidget(this);
    auto* startRow = new QHBoxLayout(start);
    startRow->setContentsMargins(0, 0, 0, 0);
    startRow->addWidget(StartField, 1);
    startRow->addWidget(BrowseButton);
    add(SettingKey::Start, QStringLiteral("Start &map:"), StartField, start,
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

// Clearing StartField runs FollowStartField, which turns the size, agents, density and shares
// fields back on. Nothing is stored until OK, so a cancel after this still keeps the old world.
void WorldDialog::ShowDefaults() {
    const WorldSettings defaults;
    for (QLineEdit* field : {AgentsField, DensityField, SharesField, StartField}) field->clear();
    RowsField->setText(Number(defaults.Rows));
    ColsField->setText(Number(defaults.Cols));
    RadiusField->setText(Number(defaults.Radius));
    Message->hide();
}

// The fields turned off keep their text, and accept() skips them for being disabled. Emptying the
// start map therefore brings the earlier entries back into force.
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

QLineEdit* WorldDialog::FieldOf(SettingKey key) const {
    for (const auto& [given, field] : fields_) {
        if (given == key) return field;
    }
    return nullptr;
}

void WorldDialog::Refuse(QLineEdit* field, SettingKey named, const std::string& reason) {
    // A setting the dialog has no field for is named as the command line names it.
    const std::string_view name = field != nullptr ? Describe(named).Caption : SettingName(named);
    Message->setText(QStringLiteral("%1: %2.").arg(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())),
                                                   QString::fromStdString(reason)));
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
    const auto read = [this, &error, &request](SettingKey key, auto parse) {
        const QLineEdit* field = FieldOf(key);
        if (!field->isEnabled() || field->text().isEmpty()) return true;
        const std::string number = NumberOf(field);
        const auto value = parse(number, error);
        if (!value) {
            error = QuotingTyped(error, number, field->text());
            return false;
        }
        Give(request, key, *value);
        return true;
    };
    // Any count that fits, 0 too, as the command lines read it: one that the world cannot hold
    // is refused with that world's range once the world is known.
    const auto agents = [](const std::string& text, std::string& why) -> std::optional<int32_t> {
        if (const auto count = ParseDecimal(text, 0, std::numeric_limits<int32_t>::max())) return static_cast<int32_t>(*count);
        return TableReader<int32_t>(SettingKey::Agents)(text, why);
    };
    const auto shares = [](const std::string& text, std::string& why) {
        int count = 0;
        return ParseShares(text, count, why);
    };
    // The first field that does not read is the one named.
    const std::optional<SettingKey> unread =
        !read(SettingKey::Rows, TableReader<int32_t>(SettingKey::Rows))                  ? SettingKey::Rows
        : !read(SettingKey::Cols, TableReader<int32_t>(SettingKey::Cols))                ? SettingKey::Cols
        : !read(SettingKey::Agents, agents)                                              ? SettingKey::Agents
        : !read(SettingKey::Density, TableReader<DecimalFraction>(SettingKey::Density)) ? SettingKey::Density
        : !read(SettingKey::Shares, shares)                                              ? SettingKey::Shares
        : !read(SettingKey::Radius, TableReader<int32_t>(SettingKey::Radius))            ? SettingKey::Radius
                                                                                         : std::optional<SettingKey>();
    if (unread == SettingKey::Agents) {
        // Not a number at all: the range named is the world's, where the rows and columns give one.
        RunSettings sized = next_;
        sized.World = WorldSettings{};
        if (!ApplyWorld(request, false, sized)) {
            error = QuotingTyped(NotAgentsOf(NumberOf(AgentsField), int64_t{RowsOf(sized)} * ColsOf(sized)), NumberOf(AgentsField),
                                 AgentsField->text());
        }
    }
    if (unread) return Refuse(FieldOf(*unread), *unread, error);
    if (!StartField->text().isEmpty()) {
        auto map = ReadStartMap(TextOf(StartField), error, nullptr, MapFiles::Regular);
        if (!map) return Refuse(StartField, SettingKey::Start, error);
        Give(request, SettingKey::Start, std::move(map));
    }

    // The whole world, checked with the form's options, as the runner checks its options.
    RunSettings settings = next_;
    settings.World = WorldSettings{};
    if (const auto problem = ApplyWorld(request, false, settings)) {
        if (problem->Key == SettingKey::Search) {
            // The form's option, which the world's smaller side limits.
            const bool mapped = request.Values[static_cast<std::size_t>(SettingKey::Start)].has_value();
            QLineEdit* side = mapped ? StartField : ColsOf(settings) < RowsOf(settings) ? ColsField : RowsField;
            return Refuse(side, SettingKey::Search,
                          problem->Reason + "; choose a smaller SearchDist on the form first, or a larger world");
        }
        // The dialog gives a size as its rows and columns.
        const SettingKey named = problem->Key == SettingKey::Size ? SettingKey::Rows : problem->Key;
        return Refuse(FieldOf(named), named, problem->Reason);
    }
    settings_ = settings;
    Message->hide();
    QDialog::accept();
}

}  // namespace vantiro
