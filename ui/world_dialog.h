#pragma once

#include <QDialog>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "model/run_settings.h"
#include "model/setting_key.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace vantiro {

/// "Vantiro 2021: World": the world of every later run. Its size in rows and columns, its agents
/// as a number or as a density (one of the two, or neither for the default), its groups' shares
/// (whose count fixes the groups), the field radius, or a start map from a file, which fixes the
/// size, the agents and the groups. Each value is read as vantiro-run reads it (numbers typed in
/// the user's locale too: typed_number.h) and the whole is checked with the form's options;
/// anything not allowed keeps the dialog open with one message that names the field, the value
/// and what is allowed.
class WorldDialog : public QDialog {
public:
    /// Shows the world of `next`, the settings of the next run, whose options the world must fit.
    WorldDialog(const RunSettings& next, QWidget* parent);

    /// Once accepted: `next` with the world given, and the group count that world fixes.
    const RunSettings& Settings() const { return settings_; }

    QLineEdit* RowsField;
    QLineEdit* ColsField;
    QLineEdit* AgentsField;
    QLineEdit* DensityField;
    QLineEdit* SharesField;
    QLineEdit* RadiusField;
    QLineEdit* StartField;
    QPushButton* BrowseButton;
    QPushButton* DefaultsButton;
    QLabel* Message;

    /// Asks for a start map's file ("" for none); tests answer in its place.
    std::function<QString()> ChooseStartFile;

    /// The field that gives the setting `key`; nullptr where the dialog has none.
    QLineEdit* FieldOf(SettingKey key) const;

    /// The fields of the default world; OK then takes it.
    void ShowDefaults();
    void accept() override;

private:
    /// The fields a start map fixes are off while one is named.
    void FollowStartField();
    /// The default agents and shares, shown in their empty fields.
    void ShowDefaultsInPlaceholders();
    /// Keeps the dialog open with `reason` for the setting `named`, selecting `field` (its own,
    /// or the one to change for it) for correction.
    void Refuse(QLineEdit* field, SettingKey named, const std::string& reason);

    /// The fields in their order, by the setting each gives.
    std::vector<std::pair<SettingKey, QLineEdit*>> fields_;
    RunSettings next_;
    RunSettings settings_;
};

}  // namespace vantiro
