// The faces the program names: loaded from the set-up's files under names of its own, so that
// no other font installed on the machine can take their place.
#include <gtest/gtest.h>

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QRawFont>

#include <cctype>
#include <functional>
#include <ostream>
#include <string>

#include "ui/fonts.h"
#include "ui/renamed_font.h"

namespace vantiro {
namespace {

// Checks that the fonts the program asks for come from particular installed files, and that
// renaming a font's bytes keeps its glyphs and turns down damaged input. Three parameterised
// suites each run one test body over a table of cases. FaceTest compares the font Qt resolved with
// the expected file, RenamedFontTest renames the bytes that Contents reads and registers the
// result with Qt, and DamagedFontTest spoils a good font in memory and expects an empty result.
// NameEntry, Get32 and Put32 find and change the bytes to spoil. The suites need the named files
// installed under this folder.
const QString Fonts = QStringLiteral("/usr/share/fonts/");

// A file that cannot be opened gives an empty array and no error of its own; RenamedFontTest turns
// that into a failed assertion naming the path.
QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// A font's header table: its dates and checksum tell one file from another of the same name.
QByteArray Header(const QRawFont& font) { return font.fontTable("head"); }

/// A case's name in a test's: its letters and digits.
template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& param) {
    // googletest accepts letters, digits and underscores in a case's name and wants the names in a
    // suite to differ. "Gothic bold" becomes "Gothicbold", so two cases must not differ in spaces
    // or punctuation alone.
    std::string name;
    for (const char c : std::string(param.param.what)) {
        // A plain char may be negative, which isalnum does not accept, hence the cast.
        if (std::isalnum(static_cast<unsigned char>(c))) name += c;
    }
    return name;
}

// The font is held as a function so that it is asked for when the test body runs, not when the
// table of cases is built.
struct Face {
    const char* what;
    std::function<QFont()> font;
    const char* family;
    int weight;
    const char* file;
};

// googletest finds this through the argument's namespace and prints the case's name where it would
// otherwise print raw bytes.
void PrintTo(const Face& face, std::ostream* out) { *out << face.what; }

class FaceTest : public ::testing::TestWithParam<Face> {};

TEST_P(FaceTest, IsTheSetUpsFileUnderTheProgramsOwnFamily) {
    const Face& face = GetParam();
    const QFont font = face.font();
    // QFontInfo tells what Qt matched, where the QFont would repeat what was asked for, so a
    // fallback to another family shows up here.
    const QFontInfo resolved(font);
    EXPECT_EQ(resolved.family().toStdString(), face.family);
    EXPECT_EQ(resolved.weight(), face.weight);
    // The pixel size has no bearing on the table compared below. The validity check has to come
    // first, or two empty tables could pass as equal.
    const QRawFont file(Fonts + face.file, 16);
    ASSERT_TRUE(file.isValid()) << face.file;
    // Whatever other package names a family the same, or has fontconfig answer for the name.
    EXPECT_EQ(Header(QRawFont::fromFont(font)), Header(file)) << face.file;
}

INSTANTIATE_TEST_SUITE_P(
    Faces, FaceTest,
    ::testing::Values(
        Face{"PGothic", [] { return NamedFont(PGothic, 16); }, "Vantiro PGothic", QFont::Normal, "opentype/ipafont-gothic/ipagp.ttf"},
        // Its bold is drawn from the one weight there is.
        Face{"Gothic bold", [] { return NamedFont(Gothic, 13, true); }, "Vantiro Gothic", QFont::Bold, "opentype/ipafont-gothic/ipag.ttf"},
        Face{"Times New Roman", [] { return NamedFont(QStringLiteral("Times New Roman"), 14); }, "Vantiro Times New Roman",
             QFont::Normal, "truetype/liberation2/LiberationSerif-Regular.ttf"},
        Face{"Times New Roman bold", [] { return NamedFont(QStringLiteral("Times New Roman"), 14, true); },
             "Vantiro Times New Roman", QFont::Bold, "truetype/liberation2/LiberationSerif-Bold.ttf"},
        Face{"Georgia bold", [] { return NamedFont(QStringLiteral("Georgia"), 13, true); }, "Vantiro Georgia", QFont::Bold,
             "truetype/dejavu/DejaVuSerif-Bold.ttf"},
        Face{"Arial Black", [] { return NamedFont(QStringLiteral("Arial Black"), 21); }, "Vantiro Arial Black", QFont::Black,
             "truetype/roboto/unhinted/RobotoTTF/Roboto-Black.ttf"},
        Face{"Arial", [] { return NamedFace(QStringLiteral("Arial")); }, "Vantiro Arial", QFont::Normal,
             "truetype/liberation2/LiberationSans-Regular.ttf"},
        Face{"fixed width", [] { return FixedWidthFont(); }, "Vantiro Mono", QFont::Normal, "truetype/dejavu/DejaVuSansMono.ttf"}),
    CaseName<Face>);

struct SetUpFile {
    const char* path;
    const char* style;
};

class RenamedFontTest : public ::testing::TestWithParam<SetUpFile> {};

TEST_P(RenamedFontTest, HasTheNewFamilyAndStyleAndTheSameGlyphs) {
    const QByteArray original = Contents(Fonts + GetParam().path);
    ASSERT_FALSE(original.isEmpty()) << GetParam().path;
    // The last part of the path goes into the family, as in "Vantiro Renamed ipagp.ttf", so the
    // cases register different names.
    const QString family = QStringLiteral("Vantiro Renamed ") + QString::fromLatin1(GetParam().path).section('/', -1);
    const QByteArray renamed = RenamedFont(original, family, QString::fromLatin1(GetParam().style));
    const QRawFont before(original, 16), after(renamed, 16);
    ASSERT_TRUE(after.isValid());
    EXPECT_EQ(after.familyName(), family);
    EXPECT_EQ(after.styleName(), GetParam().style);
    // Outlines, character map, advances and metrics must stay byte for byte. The naming table is
    // left out because it is the one that has to change.
    for (const char* table : {"glyf", "cmap", "hmtx", "OS/2"}) EXPECT_EQ(after.fontTable(table), before.fontTable(table)) << table;
    // Known to the program by that name alone.
    const int id = QFontDatabase::addApplicationFontFromData(renamed);
    // Qt answers -1 for data it cannot load as a font.
    ASSERT_GE(id, 0);
    EXPECT_EQ(QFontDatabase::applicationFontFamilies(id), QStringList{family});
    // Registration lasts for the whole process, so it is undone before other tests look fonts up.
    QFontDatabase::removeApplicationFont(id);
}

INSTANTIATE_TEST_SUITE_P(SetUpFiles, RenamedFontTest,
                         ::testing::Values(
                             // Names in Japanese as well as in English.
                             SetUpFile{"opentype/ipafont-gothic/ipagp.ttf", "Regular"},
                             // A typographic family ("Roboto") beside its own ("Roboto Black").
                             SetUpFile{"truetype/roboto/unhinted/RobotoTTF/Roboto-Black.ttf", "Black"},
                             SetUpFile{"truetype/liberation2/LiberationSerif-Bold.ttf", "Bold"},
                             SetUpFile{"truetype/dejavu/DejaVuSansMono.ttf", "Regular"}));

/// Where the naming table's entry of the table directory is in `font`.
qsizetype NameEntry(const QByteArray& font) {
    // The count is a big-endian 16-bit number at byte 4. Entries of 16 bytes follow the 12-byte
    // header, so the third one (i = 2) starts at 12 + 32 = 44.
    const int tables = static_cast<uint8_t>(font[4]) << 8 | static_cast<uint8_t>(font[5]);
    for (int i = 0; i < tables; ++i) {
        if (font.mid(12 + 16 * i, 4) == "name") return 12 + 16 * i;
    }
    return -1;
}

// Fills the four bytes from the last to the first, taking the low byte of what is left each time:
// 0x0102 is stored as 00 00 01 02.
void Put32(QByteArray& data, qsizetype at, uint32_t value) {
    for (int i = 3; i >= 0; --i, value >>= 8) data[at + i] = static_cast<char>(value & 0xFF);
}

uint32_t Get32(const QByteArray& data, qsizetype at) {
    uint32_t value = 0;
    // Without the cast a byte of 0x80 or more could be sign-extended and spoil the bytes already
    // gathered.
    for (int i = 0; i < 4; ++i) value = value << 8 | static_cast<uint8_t>(data[at + i]);
    return value;
}

// The function takes the font by value, so a case can change its copy and leave the caller's bytes
// as they were.
struct Damage {
    const char* what;
    std::function<QByteArray(QByteArray)> make;
};

void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.what; }

class DamagedFontTest : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedFontTest, IsNotRenamed) {
    QByteArray font = Contents(Fonts + "truetype/dejavu/DejaVuSansMono.ttf");
    // The damages below index from this position without checking it, so -1 must be ruled out
    // first.
    ASSERT_GE(NameEntry(font), 0);
    EXPECT_TRUE(RenamedFont(GetParam().make(font), QStringLiteral("Vantiro Damaged"), QStringLiteral("Regular")).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Damages, DamagedFontTest,
    ::testing::Values(Damage{"empty", [](QByteArray) { return QByteArray(); }},
                      Damage{"text", [](QByteArray) { return QByteArray("not a font, only words about one"); }},
                      Damage{"collection", [](QByteArray font) { return font.replace(0, 4, "ttcf"); }},
                      Damage{"directory cut short", [](QByteArray font) { return font.left(40); }},
                      Damage{"no naming table", [](QByteArray font) { return font.replace(NameEntry(font), 4, "nome"); }},
                      Damage{"naming table past the end",
                             [](QByteArray font) {
                                 // Byte 8 of a directory entry holds the table's offset. Pointing
                                 // it 4 bytes before the end leaves less room than the table's
                                 // 6-byte header needs.
                                 Put32(font, NameEntry(font) + 8, static_cast<uint32_t>(font.size() - 4));
                                 return font;
                             }},
                      Damage{"more names than the table holds",
                             [](QByteArray font) {
                                 const qsizetype table = Get32(font, NameEntry(font) + 8);
                                 // This is the high byte of the number of names, so the count
                                 // becomes at least 0xFF00, or 65280.
                                 font[table + 2] = '\xFF';
                                 return font;
                             }},
                      Damage{"a name past the table's end",
                             [](QByteArray font) {
                                 // Name records begin 6 bytes into the table, and bytes 8 to 11 of
                                 // a record are its length and offset; both become 65535.
                                 const qsizetype table = Get32(font, NameEntry(font) + 8);
                                 // The first record's length and offset into the table's strings.
                                 for (int at = 8; at < 12; ++at) font[table + 6 + at] = '\xFF';
                                 return font;
                             }}),
    CaseName<Damage>);

}  // namespace
}  // namespace vantiro
