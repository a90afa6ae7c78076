/*
 * Draws the small soft-key pictures pixel by pixel and keeps each one after its first use.
 * KavGlyph looks in its cache and calls Build on a miss; Build picks the shape and colours for the
 * glyph. Bullets, marks and the double triangles come from character patterns through FromRows,
 * while the single triangles are computed.
 */
#include "display/qt/KavGlyphs.h"

#include <initializer_list>
#include <map>
#include <string_view>

namespace zl {

namespace {

struct PaletteEntry {
    char key;
    QRgb color;
};

// A picture from rows of characters; '.' is transparent.
QImage FromRows(std::initializer_list<std::string_view> rows, std::initializer_list<PaletteEntry> palette)
{
    // The first row sets the width, so there must be at least one row. Longer rows are cut and
    // shorter ones leave transparent pixels, as do characters missing from the palette.
    const int height = static_cast<int>(rows.size());
    const int width = static_cast<int>(rows.begin()->size());
    QImage image(width, height, QImage::Format_ARGB32);
    // A new QImage has uninitialised pixels, and only the characters found in the palette are
    // painted below.
    image.fill(Qt::transparent);
    int y = 0;
    for (std::string_view row : rows) {
        for (int x = 0; x < width && x < static_cast<int>(row.size()); ++x)
            for (const PaletteEntry& entry : palette)
                if (entry.key == row[static_cast<size_t>(x)])
                    image.setPixel(x, y, entry.color);
        ++y;
    }
    return image;
}

QImage Bullet(QRgb rim, QRgb body, QRgb light, QRgb shadow)
{
    return FromRows({"..rbbr..",
                     ".rllbbr.",
                     "rllbbbbs",
                     "rlbbbbbs",
                     "rbbbbbbs",
                     "rbbbbbss",
                     ".rbbsss.",
                     "..ssss.."},
                    {{'r', rim}, {'b', body}, {'l', light}, {'s', shadow}});
}

QImage Mark(QRgb body, QRgb edge)
{
    return FromRows({".......",
                     "......e",
                     ".....ed",
                     ".....dd",
                     "....edd",
                     "....dd.",
                     "e..edd.",
                     "de.dd..",
                     "ddedd..",
                     "dddd...",
                     ".ddd...",
                     ".dd....",
                     "..d....",
                     "......."},
                    {{'d', body}, {'e', edge}});
}

// A triangle 17 wide at its base and 9 high, light on its upper left edges,
// shaded on the others, inside a 19 x 11 picture.
QImage Triangle(bool up)
{
    const QRgb fill = qRgb(200, 220, 200);
    const QRgb shade = qRgb(125, 140, 125);
    const QRgb light = qRgb(227, 240, 227);
    QImage image(19, 11, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int row = 0; row < 9; ++row) {
        // Row 3 spans x 6 to 12, at y 4 pointing up or y 6 pointing down. Row 8 spans 1 to 17,
        // which leaves a one-pixel margin all round.
        const int y = up ? 1 + row : 9 - row;   // row 0 is the tip
        const int left = 9 - row, right = 9 + row;
        const bool base = row == 8;
        for (int x = left; x <= right; ++x) {
            QRgb color = fill;
            // The base is tested first, so its corners take the base colour: shaded at the bottom
            // of an up triangle, light at the top of a down one. At the tip left equals right, and
            // the light edge wins.
            if (base)
                color = up ? shade : light;
            else if (x == left)
                color = light;
            else if (x == right)
                color = shade;
            image.setPixel(x, y, color);
        }
    }
    return image;
}

// The halves take separate colours so that one can be dimmed while the other stands out.
QImage UpDown(QRgb upper, QRgb lower)
{
    return FromRows({"..u..",
                     ".uuu.",
                     "uuuuu",
                     ".....",
                     ".....",
                     "ddddd",
                     ".ddd.",
                     "..d.."},
                    {{'u', upper}, {'d', lower}});
}

QImage Build(TKavGlyph glyph)
{
    const QRgb darkGrey = qRgb(64, 64, 64);
    const QRgb dimGrey = qRgb(151, 148, 140);
    switch (glyph) {
    case TKavGlyph::UpTriangle:
        return Triangle(true);
    case TKavGlyph::DownTriangle:
        return Triangle(false);
    case TKavGlyph::BulletDark:
        return Bullet(qRgb(110, 110, 106), qRgb(73, 73, 70), qRgb(130, 130, 126), qRgb(45, 45, 43));
    case TKavGlyph::BulletBright:
        return Bullet(qRgb(170, 169, 167), qRgb(196, 195, 193), qRgb(240, 240, 238), qRgb(150, 149, 147));
    case TKavGlyph::MarkDark:
        return Mark(qRgb(52, 52, 50), qRgb(255, 255, 255));
    case TKavGlyph::MarkBright:
        return Mark(qRgb(225, 225, 223), qRgb(128, 128, 128));
    case TKavGlyph::UpDownTriangles:
        return UpDown(darkGrey, darkGrey);
    case TKavGlyph::UpOnlyTriangles:
        return UpDown(qRgb(0, 0, 0), dimGrey);
    case TKavGlyph::DownOnlyTriangles:
        return UpDown(dimGrey, qRgb(0, 0, 0));
    }
    // Reached only by a value outside the enumerators; the result is a null picture.
    return {};
}

} // namespace

const QImage& KavGlyph(TKavGlyph glyph)
{
    // Inserting into a std::map leaves its other elements in place, so references handed out
    // earlier stay valid. Access is not locked, so calls must not overlap between threads.
    static std::map<TKavGlyph, QImage> cache;
    auto it = cache.find(glyph);
    if (it == cache.end())
        it = cache.emplace(glyph, Build(glyph)).first;
    return it->second;
}

} // namespace zl
