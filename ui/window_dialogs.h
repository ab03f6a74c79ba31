#pragma once

#include <QString>

#include <utility>
#include <vector>

class QWidget;

namespace vantiro {

// The window's messages and questions, each marking the control with the focus as the window
// does.

/// A message about a failure.
void ShowWarning(QWidget* parent, const QString& message);
/// "Discard this run and quit?": whether Quit was chosen. Enter or Esc keeps the run.
bool AskDiscardRunDialog(QWidget* parent);
/// "Stop the export and quit?", as the window closes during a movie export: whether Quit was
/// chosen.
bool AskStopExportDialog(QWidget* parent);
/// Help > Keys: each menu item with keys (its path) and its keys.
void ShowKeysDialog(QWidget* parent, const std::vector<std::pair<QString, QString>>& keys);
/// Help > About: the program, its version and its random generator.
void ShowAboutDialog(QWidget* parent);

}  // namespace vantiro
