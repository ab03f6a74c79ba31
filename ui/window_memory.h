#pragma once

class QSettings;

namespace vantiro {

class MainWindow;

// What the window keeps from one start of the program to the next: the options on the form,
// the world, the pace, the seed, the zoom, the folder of the last save, the movie's options,
// and where its windows were. The store is the caller's: the program's lives in the user's
// configuration folder, a test's wherever the test puts it.

/// Writes the window's state into `store`.
void RememberWindow(MainWindow& window, QSettings& store);

/// Takes up what `store` holds. Whatever is missing, damaged, out of range or from another
/// version is passed over and keeps its default: a settings file never stops the program.
void RecallWindow(MainWindow& window, const QSettings& store);

}  // namespace vantiro
