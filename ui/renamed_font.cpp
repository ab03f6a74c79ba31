#include "ui/renamed_font.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <tuple>
#include <vector>

namespace vantiro {
namespace {

// The font's tables and their directory, as OpenType lays them out (all numbers big-endian).
constexpr qsizetype DirectoryStart = 12;
constexpr qsizetype TableRecordSize = 16;
constexpr qsizetype NameHeaderSize = 6;
constexpr qsizetype NameRecordSize = 12;

// The names that say which family a face belongs to, and which face of it this is.
constexpr std::array<uint16_t, 11> FamilyNameIds{1, 2, 3, 4, 6, 16, 17, 18, 21, 22, 25};

uint32_t Read(const QByteArray& data, qsizetype at, int bytes) {
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value = value << 8 | static_cast<uint8_t>(data[at + i]);
    return value;
}

void Write(QByteArray& data, qsizetype at, uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i, value >>= 8) data[at + i] = static_cast<char>(value & 0xFF);
}

void Append(QByteArray& data, uint32_t value, int bytes) {
    data.append(QByteArray(bytes, '\0'));
    Write(data, data.size() - bytes, value, bytes);
}

struct NameRecord {
    uint16_t Platform, Encoding, Language, Id;
    QByteArray Text;

    auto Key() const { return std::tie(Platform, Encoding, Language, Id); }
};

/// A name in English for Windows, which every font library reads: UTF-16 big-endian.
NameRecord WindowsName(uint16_t id, const QString& text) {
    NameRecord record{3, 1, 0x409, id, {}};
    for (const QChar unit : text) Append(record.Text, unit.unicode(), 2);
    return record;
}

/// The records of the naming table `table` that are not the family's names; false when the
/// table is damaged.
bool OtherNames(const QByteArray& table, std::vector<NameRecord>& records) {
    if (table.size() < NameHeaderSize) return false;
    const uint32_t count = Read(table, 2, 2), storage = Read(table, 4, 2);
    if (NameHeaderSize + qsizetype{count} * NameRecordSize > table.size()) return false;
    for (uint32_t i = 0; i < count; ++i) {
        const qsizetype at = NameHeaderSize + qsizetype{i} * NameRecordSize;
        NameRecord record{static_cast<uint16_t>(Read(table, at, 2)), static_cast<uint16_t>(Read(table, at + 2, 2)),
                          static_cast<uint16_t>(Read(table, at + 4, 2)), static_cast<uint16_t>(Read(table, at + 6, 2)), {}};
        const qsizetype length = Read(table, at + 8, 2), start = qsizetype{storage} + Read(table, at + 10, 2);
        if (start + length > table.size()) return false;
        // A language given by a tag of the table's second format, which this table drops.
        if (record.Language >= 0x8000) continue;
        if (std::find(FamilyNameIds.begin(), FamilyNameIds.end(), record.Id) != FamilyNameIds.end()) continue;
        record.Text = table.mid(start, length);
        records.push_back(std::move(record));
    }
    return true;
}

QByteArray NamingTable(std::vector<NameRecord> records) {
    std::sort(records.begin(), records.end(), [](const NameRecord& a, const NameRecord& b) { return a.Key() < b.Key(); });
    QByteArray table, strings;
    Append(table, 0, 2);
    Append(table, static_cast<uint32_t>(records.size()), 2);
    Append(table, static_cast<uint32_t>(NameHeaderSize + qsizetype(records.size()) * NameRecordSize), 2);
    for (const NameRecord& record : records) {
        for (const uint16_t field : {record.Platform, record.Encoding, record.Language, record.Id}) Append(table, field, 2);
        Append(table, static_cast<uint32_t>(record.Text.size()), 2);
        Append(table, static_cast<uint32_t>(strings.size()), 2);
        strings.append(record.Text);
    }
    return table + strings;
}

/// The PostScript name: printable ASCII without spaces or brackets.
QString PostScriptName(const QString& family, const QString& style) {
    QString name;
    for (const QChar c : family + u'-' + style) {
        if (c.unicode() > 32 && c.unicode() < 127 && !QStringLiteral("[](){}<>/%").contains(c)) name += c;
    }
    return name.left(63);
}

}  // namespace

QByteArray RenamedFont(const QByteArray& font, const QString& family, const QString& style) {
    if (font.size() < DirectoryStart) return {};
    const uint32_t version = Read(font, 0, 4);
    if (version != 0x00010000 && version != 0x4F54544F /* OTTO */ && version != 0x74727565 /* true */) return {};
    const qsizetype tables = Read(font, 4, 2);
    if (DirectoryStart + tables * TableRecordSize > font.size()) return {};
    qsizetype nameRecord = -1;
    for (qsizetype i = 0; i < tables; ++i) {
        const qsizetype at = DirectoryStart + i * TableRecordSize;
        if (font.mid(at, 4) == "name") nameRecord = at;
    }
    if (nameRecord < 0) return {};
    const qsizetype offset = Read(font, nameRecord + 8, 4), length = Read(font, nameRecord + 12, 4);
    if (offset + length > font.size()) return {};

    std::vector<NameRecord> records;
    if (!OtherNames(font.mid(offset, length), records)) return {};
    records.push_back(WindowsName(1, family));
    records.push_back(WindowsName(2, style));
    records.push_back(WindowsName(3, family + u' ' + style));
    records.push_back(WindowsName(4, family + u' ' + style));
    records.push_back(WindowsName(6, PostScriptName(family, style)));
    const QByteArray table = NamingTable(std::move(records));

    // The new table goes at the end, on a four-byte boundary as tables start; the old one stays
    // where it was, unreferenced. The font's whole checksum in its head table is left as it
    // was: font libraries do not check it.
    QByteArray renamed = font;
    renamed.append(QByteArray((4 - renamed.size() % 4) % 4, '\0'));
    const qsizetype start = renamed.size();
    renamed.append(table);
    renamed.append(QByteArray((4 - renamed.size() % 4) % 4, '\0'));
    uint32_t checksum = 0;
    for (qsizetype at = start; at < renamed.size(); at += 4) checksum += Read(renamed, at, 4);
    Write(renamed, nameRecord + 4, checksum, 4);
    Write(renamed, nameRecord + 8, static_cast<uint32_t>(start), 4);
    Write(renamed, nameRecord + 12, static_cast<uint32_t>(table.size()), 4);
    return renamed;
}

}  // namespace vantiro
