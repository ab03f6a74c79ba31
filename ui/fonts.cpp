#include "ui/fonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QStringList>
#include <QtGlobal>

#include <span>
#include <vector>

#include "ui/renamed_font.h"

namespace vantiro {
namespace {

/// A font file the set-up's packages install, and the style of the face it holds.
struct FaceFile {
    QString Path;
    QString Style;
};

/// The face that stands for a named one: the program's own family name for it, the files it is
/// loaded from and the package that installs them, and the Debian families Qt is to try where
/// they are missing (none where fontconfig's own answer will do).
struct StandIn {
    QString Named;
    QString Family;
    const char* Package;
    std::vector<FaceFile> Files;
    QStringList Substitutes;
};

const QString FixedWidth = QStringLiteral("monospace");

std::span<const StandIn> StandIns() {
    const QString fonts = QStringLiteral("/usr/share/fonts/");
    static const std::vector<StandIn> standIns{
        {PGothic, QStringLiteral("Vantiro PGothic"), "fonts-ipafont-gothic",
         {{fonts + "opentype/ipafont-gothic/ipagp.ttf", QStringLiteral("Regular")}},
         {QStringLiteral("IPAPGothic"), QStringLiteral("DejaVu Sans")}},
        {Gothic, QStringLiteral("Vantiro Gothic"), "fonts-ipafont-gothic",
         {{fonts + "opentype/ipafont-gothic/ipag.ttf", QStringLiteral("Regular")}},
         {QStringLiteral("IPAGothic"), QStringLiteral("DejaVu Sans")}},
        {QStringLiteral("Times New Roman"), QStringLiteral("Vantiro Times New Roman"), "fonts-liberation2",
         {{fonts + "truetype/liberation2/LiberationSerif-Regular.ttf", QStringLiteral("Regular")},
          {fonts + "truetype/liberation2/LiberationSerif-Bold.ttf", QStringLiteral("Bold")}},
         {QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif")}},
        {QStringLiteral("Georgia"), QStringLiteral("Vantiro Georgia"), "fonts-dejavu-core",
         {{fonts + "truetype/dejavu/DejaVuSerif.ttf", QStringLiteral("Regular")},
          {fonts + "truetype/dejavu/DejaVuSerif-Bold.ttf", QStringLiteral("Bold")}},
         {QStringLiteral("DejaVu Serif")}},
        // The heaviest face at hand that still keeps the form's two static texts inside their
        // boxes; DejaVu Sans Bold where it is missing.
        {QStringLiteral("Arial Black"), QStringLiteral("Vantiro Arial Black"), "fonts-roboto-unhinted",
         {{fonts + "truetype/roboto/unhinted/RobotoTTF/Roboto-Black.ttf", QStringLiteral("Black")}},
         {QStringLiteral("Roboto"), QStringLiteral("DejaVu Sans")}},
        {QStringLiteral("Arial"), QStringLiteral("Vantiro Arial"), "fonts-liberation2",
         {{fonts + "truetype/liberation2/LiberationSans-Regular.ttf", QStringLiteral("Regular")},
          {fonts + "truetype/liberation2/LiberationSans-Bold.ttf", QStringLiteral("Bold")}},
         {}},
        {FixedWidth, QStringLiteral("Vantiro Mono"), "fonts-dejavu-core",
         {{fonts + "truetype/dejavu/DejaVuSansMono.ttf", QStringLiteral("Regular")}},
         {}},
    };
    return standIns;
}

/// The family the program loaded for `name`; empty when it has none.
QString LoadedFamily(const QString& name) {
    for (const StandIn& standIn : StandIns()) {
        // Its styles, not hasFamily, which asks fontconfig for aliases on every call: the
        // canvas asks for a face with each text it writes.
        if (standIn.Named == name) return QFontDatabase::styles(standIn.Family).isEmpty() ? QString() : standIn.Family;
    }
    return {};
}

}  // namespace

void InstallFontSubstitutes() {
    for (const StandIn& standIn : StandIns()) {
        QFont::insertSubstitutions(standIn.Named, standIn.Substitutes);
        for (const FaceFile& file : standIn.Files) {
            QFile font(file.Path);
            if (!font.open(QIODevice::ReadOnly)) {
                qWarning("vantiro: %s is missing; install the package %s (scripts/install-deps does) for the window to "
                         "look as it should",
                         qPrintable(file.Path), standIn.Package);
                continue;
            }
            const QByteArray renamed = RenamedFont(font.readAll(), standIn.Family, file.Style);
            if (renamed.isEmpty() || QFontDatabase::addApplicationFontFromData(renamed) < 0) {
                qWarning("vantiro: %s is not a font this program can read; reinstall the package %s", qPrintable(file.Path),
                         standIn.Package);
            }
        }
    }
}

QFont NamedFace(const QString& name, bool bold) {
    const QString family = LoadedFamily(name);
    QFont font(family.isEmpty() ? name : family);
    font.setBold(bold);
    if (name == QStringLiteral("Arial Black")) font.setWeight(QFont::Black);
    return font;
}

QFont NamedFont(const QString& name, int pixelHeight, bool bold) {
    QFont font = NamedFace(name, bold);
    font.setPixelSize(pixelHeight);
    return font;
}

QFont FixedWidthFont() {
    const QString family = LoadedFamily(FixedWidth);
    if (family.isEmpty()) return QFontDatabase::systemFont(QFontDatabase::FixedFont);
    QFont font(family);
    font.setPointSize(9);
    return font;
}

}  // namespace vantiro
