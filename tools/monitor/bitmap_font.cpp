// The PCF layout, as X11's font tools write it: a little-endian table of contents after the
// magic, then tables that each start with a little-endian format word whose flags give the byte
// order of the rest of the table, and for bitmaps the bit order, row padding and scan unit.
// Every read is checked against the file's end: a font file is input, not trusted.
#include "bitmap_font.h"

#ifndef FRAMEINPUT_MONITOR_NO_ZLIB
#include <zlib.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace frameinput::monitor {

namespace {

constexpr uint32_t kTableAccelerators = 1u << 1;
constexpr uint32_t kTableMetrics = 1u << 2;
constexpr uint32_t kTableBitmaps = 1u << 3;
constexpr uint32_t kTableEncodings = 1u << 5;
constexpr uint32_t kTableBdfAccelerators = 1u << 8;

constexpr uint32_t kFormatGlyphPadMask = 3u << 0;
constexpr uint32_t kFormatByteMostFirst = 1u << 2;
constexpr uint32_t kFormatBitMostFirst = 1u << 3;
constexpr uint32_t kFormatScanUnitShift = 4;
constexpr uint32_t kFormatCompressedMetrics = 0x100;

constexpr uint16_t kNoGlyph = 0xFFFF;
// Far above any bitmap font's glyph, far below what a corrupt size would make us allocate.
constexpr int kLargestGlyphSide = 512;
constexpr std::size_t kLargestFile = 16u << 20;

// Bounded reads from one table, in the byte order its format word gives.
class CTableReader {
public:
    CTableReader(const std::vector<uint8_t> &bytes, std::size_t offset, std::size_t size)
        : m_bytes(bytes), m_at(offset),
          m_end(offset <= bytes.size() ? std::min(bytes.size(), offset + size) : 0) {
        m_format = ReadLittle32();
    }

    uint32_t Format() const { return m_format; }
    bool Ok() const { return m_ok; }
    std::size_t Position() const { return m_at; }

    uint32_t Read32() {
        const uint8_t *at = Take(4);
        if (at == nullptr) {
            return 0;
        }
        if (MostFirst()) {
            return uint32_t{at[0]} << 24 | uint32_t{at[1]} << 16 | uint32_t{at[2]} << 8 | at[3];
        }
        return uint32_t{at[3]} << 24 | uint32_t{at[2]} << 16 | uint32_t{at[1]} << 8 | at[0];
    }
    uint16_t Read16() {
        const uint8_t *at = Take(2);
        if (at == nullptr) {
            return 0;
        }
        return static_cast<uint16_t>(MostFirst() ? at[0] << 8 | at[1] : at[1] << 8 | at[0]);
    }
    int Signed16() { return static_cast<int16_t>(Read16()); }
    uint8_t Read8() {
        const uint8_t *at = Take(1);
        return at != nullptr ? *at : 0;
    }
    void Skip(std::size_t count) { Take(count); }
    // The next `count` bytes, or null (and the reader failed) past the table's end.
    const uint8_t *Take(std::size_t count) {
        if (!m_ok || m_at > m_end || m_end - m_at < count) {
            m_ok = false;
            return nullptr;
        }
        const uint8_t *at = m_bytes.data() + m_at;
        m_at += count;
        return at;
    }

private:
    bool MostFirst() const { return (m_format & kFormatByteMostFirst) != 0; }
    uint32_t ReadLittle32() {
        const uint8_t *at = Take(4);
        if (at == nullptr) {
            return 0;
        }
        return uint32_t{at[3]} << 24 | uint32_t{at[2]} << 16 | uint32_t{at[1]} << 8 | at[0];
    }

    const std::vector<uint8_t> &m_bytes;
    std::size_t m_at;
    std::size_t m_end;
    uint32_t m_format = 0;
    bool m_ok = true;
};

struct TableEntry {
    uint32_t format = 0;
    uint32_t size = 0;
    uint32_t offset = 0;
    bool present = false;
};

struct Metrics {
    int left = 0;
    int right = 0;
    int advance = 0;
    int ascent = 0;
    int descent = 0;
};

Metrics ReadMetrics(CTableReader &reader, bool compressed) {
    Metrics metrics;
    if (compressed) {
        metrics.left = reader.Read8() - 0x80;
        metrics.right = reader.Read8() - 0x80;
        metrics.advance = reader.Read8() - 0x80;
        metrics.ascent = reader.Read8() - 0x80;
        metrics.descent = reader.Read8() - 0x80;
    } else {
        metrics.left = reader.Signed16();
        metrics.right = reader.Signed16();
        metrics.advance = reader.Signed16();
        metrics.ascent = reader.Signed16();
        metrics.descent = reader.Signed16();
        reader.Read16(); // attributes
    }
    return metrics;
}

// One glyph's image from the bitmap table: rows padded to the format's unit, bytes swapped within
// a scan unit where byte and bit order differ, bits read in the format's bit order.
bool DecodeGlyph(const uint8_t *bitmap, std::size_t available, uint32_t format,
                 const Metrics &metrics, Glyph &glyph) {
    glyph.left = metrics.left;
    glyph.ascent = metrics.ascent;
    glyph.advance = metrics.advance;
    glyph.width = metrics.right - metrics.left;
    glyph.height = metrics.ascent + metrics.descent;
    if (glyph.width < 0 || glyph.height < 0 || glyph.width > kLargestGlyphSide ||
        glyph.height > kLargestGlyphSide) {
        return false;
    }
    const std::size_t pad = std::size_t{1} << (format & kFormatGlyphPadMask);
    const std::size_t unit = std::size_t{1} << ((format >> kFormatScanUnitShift) & 3);
    const std::size_t rowBytes =
        (static_cast<std::size_t>(glyph.width) + 8 * pad - 1) / (8 * pad) * pad;
    if (rowBytes * glyph.height > available) {
        return false;
    }
    const bool swap =
        unit > 1 && ((format & kFormatByteMostFirst) != 0) != ((format & kFormatBitMostFirst) != 0);
    const bool mostFirst = (format & kFormatBitMostFirst) != 0;
    glyph.ink.assign(static_cast<std::size_t>(glyph.width) * glyph.height, 0);
    for (int row = 0; row < glyph.height; ++row) {
        const uint8_t *line = bitmap + rowBytes * row;
        for (int column = 0; column < glyph.width; ++column) {
            std::size_t byte = static_cast<std::size_t>(column) / 8;
            if (swap) {
                byte = byte / unit * unit + (unit - 1 - byte % unit);
            }
            const int bit = column % 8;
            const uint8_t mask = static_cast<uint8_t>(mostFirst ? 0x80 >> bit : 1 << bit);
            glyph.ink[static_cast<std::size_t>(row) * glyph.width + column] =
                (line[byte] & mask) != 0 ? 1 : 0;
        }
    }
    return true;
}

uint32_t PeekLittle32(const std::vector<uint8_t> &bytes, std::size_t at) {
    return uint32_t{bytes[at + 3]} << 24 | uint32_t{bytes[at + 2]} << 16 |
           uint32_t{bytes[at + 1]} << 8 | bytes[at];
}

// The four tables the glyphs are drawn from, as the table of contents places them.
struct FontTables {
    TableEntry accelerators;
    TableEntry metrics;
    TableEntry bitmaps;
    TableEntry encodings;
};

bool FindTables(const std::vector<uint8_t> &bytes, FontTables &tables, std::string &error) {
    static const uint8_t kMagic[4] = {0x01, 'f', 'c', 'p'};
    if (bytes.size() < 8 || std::memcmp(bytes.data(), kMagic, 4) != 0) {
        error = "not a PCF font";
        return false;
    }
    const uint32_t tableCount = PeekLittle32(bytes, 4);
    if (tableCount > 64 || bytes.size() < 8 + std::size_t{16} * tableCount) {
        error = "its table of contents is cut short";
        return false;
    }
    for (uint32_t table = 0; table < tableCount; ++table) {
        const std::size_t at = 8 + std::size_t{16} * table;
        const uint32_t type = PeekLittle32(bytes, at);
        const TableEntry entry = {PeekLittle32(bytes, at + 4), PeekLittle32(bytes, at + 8),
                                  PeekLittle32(bytes, at + 12), true};
        if (type == kTableMetrics) {
            tables.metrics = entry;
        } else if (type == kTableBitmaps) {
            tables.bitmaps = entry;
        } else if (type == kTableEncodings) {
            tables.encodings = entry;
        } else if (type == kTableBdfAccelerators ||
                   (type == kTableAccelerators && !tables.accelerators.present)) {
            tables.accelerators = entry;
        }
    }
    if (!tables.accelerators.present || !tables.metrics.present || !tables.bitmaps.present ||
        !tables.encodings.present) {
        error = "it lacks one of the accelerator, metrics, bitmap and encoding tables";
        return false;
    }
    return true;
}

std::vector<Metrics> ReadAllMetrics(CTableReader &reader, std::size_t &glyphCount) {
    const bool compressed = (reader.Format() & kFormatCompressedMetrics) != 0;
    glyphCount = compressed ? reader.Read16() : reader.Read32();
    std::vector<Metrics> metrics;
    for (std::size_t glyph = 0; glyph < glyphCount && reader.Ok(); ++glyph) {
        metrics.push_back(ReadMetrics(reader, compressed));
    }
    return metrics;
}

// Where each glyph's image starts in the bitmap data, and the data for the format's padding.
struct BitmapTable {
    uint32_t format = 0;
    uint32_t count = 0;
    std::vector<uint32_t> offsets;
    const uint8_t *data = nullptr;
    uint32_t dataSize = 0;
};

BitmapTable ReadBitmapTable(CTableReader &reader, std::size_t glyphCount) {
    BitmapTable table;
    table.format = reader.Format();
    table.count = reader.Read32();
    for (uint32_t glyph = 0; glyph < table.count && glyph < glyphCount && reader.Ok(); ++glyph) {
        table.offsets.push_back(reader.Read32());
    }
    uint32_t sizes[4] = {};
    for (uint32_t &size : sizes) {
        size = reader.Read32();
    }
    table.dataSize = sizes[table.format & kFormatGlyphPadMask];
    table.data = reader.Take(table.dataSize);
    return table;
}

// The codes the font has glyphs for: rows and columns of a two-byte code, each with the index
// of its glyph.
struct EncodingTable {
    int firstColumn = 0;
    int lastColumn = 0;
    int firstRow = 0;
    int lastRow = 0;
    int defaultCode = 0;
    std::vector<uint16_t> indices;
};

EncodingTable ReadEncodingRange(CTableReader &reader) {
    EncodingTable table;
    table.firstColumn = reader.Signed16();
    table.lastColumn = reader.Signed16();
    table.firstRow = reader.Signed16();
    table.lastRow = reader.Signed16();
    table.defaultCode = reader.Signed16();
    return table;
}

int CountColumns(const EncodingTable &table) { return table.lastColumn - table.firstColumn + 1; }
int CountRows(const EncodingTable &table) { return table.lastRow - table.firstRow + 1; }

// The glyph index of a code, or kNoGlyph.
uint16_t FindGlyphIndex(const EncodingTable &table, std::size_t glyphCount, int code) {
    const int row = code >> 8;
    const int column = code & 0xFF;
    if (row < table.firstRow || row > table.lastRow || column < table.firstColumn ||
        column > table.lastColumn) {
        return kNoGlyph;
    }
    const uint16_t index =
        table.indices[static_cast<std::size_t>(row - table.firstRow) * CountColumns(table) +
                      (column - table.firstColumn)];
    return index < glyphCount ? index : kNoGlyph;
}

bool DecodeIndex(const BitmapTable &bitmaps, const std::vector<Metrics> &metrics, uint16_t index,
                 Glyph &glyph) {
    const uint32_t offset = bitmaps.offsets[index];
    return offset <= bitmaps.dataSize &&
           DecodeGlyph(bitmaps.data + offset, bitmaps.dataSize - offset, bitmaps.format,
                       metrics[index], glyph);
}

// Latin-1 is the font's first row of codes; a code it has no glyph for takes the default one.
bool DecodeLatin1(const std::vector<Metrics> &metrics, const BitmapTable &bitmaps,
                  const EncodingTable &encoding, std::array<Glyph, 256> &glyphs, int &cellWidth,
                  std::string &error) {
    Glyph fallback;
    const uint16_t defaultIndex = FindGlyphIndex(encoding, metrics.size(), encoding.defaultCode);
    if (defaultIndex != kNoGlyph && !DecodeIndex(bitmaps, metrics, defaultIndex, fallback)) {
        error = "its default glyph lies outside the bitmaps";
        return false;
    }
    cellWidth = 1;
    for (const Metrics &glyph : metrics) {
        cellWidth = std::max(cellWidth, glyph.advance);
    }
    if (defaultIndex == kNoGlyph) {
        fallback.advance = cellWidth;
    }
    for (int code = 0; code < 256; ++code) {
        const uint16_t index = FindGlyphIndex(encoding, metrics.size(), code);
        if (index == kNoGlyph) {
            glyphs[code] = fallback;
        } else if (!DecodeIndex(bitmaps, metrics, index, glyphs[code])) {
            error = "a glyph lies outside the bitmaps";
            return false;
        }
    }
    return true;
}

} // namespace

bool CBitmapFont::Load(const std::string &path, std::string &error) {
#ifdef FRAMEINPUT_MONITOR_NO_ZLIB
    error = path + ": this monitor was built without zlib (Debian: zlib1g-dev) to read it";
    return false;
#else
    // gzread reads a plain file as it is, so one path serves both kinds.
    gzFile file = gzopen(path.c_str(), "rb");
    if (file == nullptr) {
        error = path + ": " + std::strerror(errno != 0 ? errno : ENOENT);
        return false;
    }
    std::vector<uint8_t> bytes;
    uint8_t chunk[16384];
    int got = 0;
    while ((got = gzread(file, chunk, sizeof chunk)) > 0 && bytes.size() <= kLargestFile) {
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    const bool failed = got < 0;
    gzclose(file);
    if (failed || bytes.size() > kLargestFile) {
        error = path + ": cannot be read as a font file";
        return false;
    }
    if (!Parse(bytes, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
#endif
}

bool CBitmapFont::Parse(const std::vector<uint8_t> &bytes, std::string &error) {
    FontTables tables;
    if (!FindTables(bytes, tables, error)) {
        return false;
    }
    CTableReader accel(bytes, tables.accelerators.offset, tables.accelerators.size);
    accel.Skip(8); // the font's flags: none matter for drawing
    m_ascent = static_cast<int32_t>(accel.Read32());
    m_descent = static_cast<int32_t>(accel.Read32());

    CTableReader metricsReader(bytes, tables.metrics.offset, tables.metrics.size);
    std::size_t glyphCount = 0;
    const std::vector<Metrics> metrics = ReadAllMetrics(metricsReader, glyphCount);
    CTableReader bitmapReader(bytes, tables.bitmaps.offset, tables.bitmaps.size);
    const BitmapTable bitmaps = ReadBitmapTable(bitmapReader, glyphCount);
    CTableReader encodingReader(bytes, tables.encodings.offset, tables.encodings.size);
    EncodingTable encoding = ReadEncodingRange(encodingReader);
    const int columns = CountColumns(encoding);
    const int rows = CountRows(encoding);
    if (!accel.Ok() || !metricsReader.Ok() || !bitmapReader.Ok() || !encodingReader.Ok() ||
        metrics.size() != glyphCount || bitmaps.offsets.size() != glyphCount ||
        bitmaps.count != glyphCount || columns <= 0 || rows <= 0 || columns > 256 || rows > 256 ||
        m_ascent < 0 || m_descent < 0 || m_ascent + m_descent > kLargestGlyphSide) {
        error = "a table is cut short or out of range";
        return false;
    }
    encoding.indices.resize(static_cast<std::size_t>(columns) * rows);
    for (uint16_t &index : encoding.indices) {
        index = encodingReader.Read16();
    }
    if (!encodingReader.Ok()) {
        error = "its encoding table is cut short";
        return false;
    }
    return DecodeLatin1(metrics, bitmaps, encoding, m_glyphs, m_cellWidth, error);
}

} // namespace frameinput::monitor
