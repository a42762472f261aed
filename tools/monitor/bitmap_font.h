// A bitmap font read at run time from an X11 PCF file (gzip-compressed or plain), for a window
// system that has no server font of its own: the monitor's live window on Wayland draws its text
// with the same "fixed" cell that the X server gives the X11 window.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace frameinput::monitor {

// The font the X server resolves "fixed" to, from Debian's xfonts-base.
constexpr char kFixedFontPath[] = "/usr/share/fonts/X11/misc/6x13-ISO8859-1.pcf.gz";
constexpr char kFixedFontPackage[] = "xfonts-base";

struct Glyph {
    int left = 0;             // from the pen to the first column of the image
    int ascent = 0;           // rows of the image above the baseline
    int width = 0;            // columns of the image
    int height = 0;           // rows of the image
    int advance = 0;          // how far the pen moves
    std::vector<uint8_t> ink; // width * height, row by row; nonzero where the glyph is inked
};

inline bool IsInked(const Glyph &glyph, int column, int row) {
    return glyph.ink[row * glyph.width + column] != 0;
}

class CBitmapFont {
public:
    // False with the reason when the file is missing, not a PCF font, or cut short.
    bool Load(const std::string &path, std::string &error);
    // Parses a PCF font already in memory (the file's bytes after any gzip layer).
    bool Parse(const std::vector<uint8_t> &bytes, std::string &error);

    // The widest advance, and the font's ascent and descent (what the X server reports for it).
    int CellWidth() const { return m_cellWidth; }
    int Ascent() const { return m_ascent; }
    int Descent() const { return m_descent; }
    // The glyph for a Latin-1 code: the font's default glyph where it has none for the code.
    const Glyph &GlyphFor(uint8_t code) const { return m_glyphs[code]; }

private:
    int m_cellWidth = 0;
    int m_ascent = 0;
    int m_descent = 0;
    std::array<Glyph, 256> m_glyphs;
};

} // namespace frameinput::monitor
