#pragma once

#include <QFont>
#include <QString>

namespace vantiro {

// The window names Windows faces; the set-up installs Debian's nearest ones instead.
inline const QString PGothic = QStringLiteral("ＭＳ Ｐゴシック");
inline const QString Gothic = QStringLiteral("ＭＳ ゴシック");

/// Loads, for the whole program, the set-up's font files that stand for the named faces: the
/// two gothic faces from IPA (P)Gothic, "Times New Roman" from Liberation Serif (version 2),
/// "Georgia" from DejaVu Serif, "Arial Black" from Roboto Black, "Arial" from Liberation Sans
/// and the fixed-width face from DejaVu Sans Mono. Each is loaded from its file under a family
/// name of the program's own, so that no other font installed, and no alias the system's font
/// configuration has for the Windows name, can take its place: the window looks the same on
/// every machine with the set-up's packages. A face whose file is missing (a warning names its
/// package) falls back to what Qt finds installed for the name, helped by substitutions of the
/// Debian faces.
void InstallFontSubstitutes();

/// The face `name`, bold if asked, at the default size.
QFont NamedFace(const QString& name, bool bold = false);

/// The face `name` with characters `pixelHeight` pixels high.
QFont NamedFont(const QString& name, int pixelHeight, bool bold = false);

/// The fixed-width face at nine points; the desktop's own where its file is missing.
QFont FixedWidthFont();

}  // namespace vantiro
