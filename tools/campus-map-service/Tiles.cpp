/*
 * Draws placeholder map tiles with gdk-pixbuf and keeps them in a cache. renderTilePng fills an
 * RGB pixbuf with land colour, an edge line, a grid and the tile's own "z/x/y" label in a tiny
 * bitmap font, then encodes it as PNG. TileCache::tile checks the numbers, then renders under its
 * mutex and keeps each PNG it makes. An empty string from rendering means failure.
 */
#include "campus-map-service/Tiles.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <array>
#include <cstdint>
#include <memory>

namespace vantelo::campus {

namespace {

struct Colour {
    std::uint8_t r, g, b;
};

constexpr Colour land{0xEC, 0xE8, 0xDC};
constexpr Colour gridLine{0xF7, 0xF5, 0xEE};
constexpr Colour tileEdge{0xD3, 0xCD, 0xBC};
constexpr Colour ink{0x6A, 0x62, 0x54};

constexpr int gridStep = 32;
constexpr int glyphWidth = 5;
constexpr int glyphHeight = 7;

// Rows of a 5x7 pixel font, top first, leftmost pixel in bit 4.
using Glyph = std::array<std::uint8_t, glyphHeight>;
constexpr Glyph digitGlyphs[10] = {
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E},  // 0
    {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},  // 1
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F},  // 2
    {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},  // 3
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02},  // 4
    {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},  // 5
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E},  // 6
    {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},  // 7
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E},  // 8
    {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},  // 9
};
constexpr Glyph slashGlyph = {0x01, 0x01, 0x02, 0x04, 0x08, 0x10, 0x10};

// Only digits and "/" may be passed. renderTilePng ensures this, because isTile has already ruled
// out negative numbers, so no minus sign reaches here.
const Glyph& glyphFor(char c) { return c == '/' ? slashGlyph : digitGlyphs[c - '0']; }

class Canvas {
public:
    // Assumes three bytes per pixel, as in the alpha-free pixbuf that renderTilePng creates. Rows
    // are stepped by the pixbuf's own rowstride, which may be wider than three times the width.
    explicit Canvas(GdkPixbuf* pixbuf)
        : pixels_(gdk_pixbuf_get_pixels(pixbuf)), stride_(gdk_pixbuf_get_rowstride(pixbuf))
    {
    }

    void set(int x, int y, Colour colour)
    {
        // Pixels outside the tile are dropped, so text too wide even at scale 1 is clipped instead
        // of writing outside the buffer.
        if (x < 0 || y < 0 || x >= tileSize || y >= tileSize)
            return;
        std::uint8_t* p = pixels_ + y * stride_ + x * 3;
        p[0] = colour.r;
        p[1] = colour.g;
        p[2] = colour.b;
    }

    // Text of digits and slashes, centred, as large as fits.
    void writeCentred(const std::string& text)
    {
        const int advance = glyphWidth + 1;
        // Each glyph takes 6 columns with one blank column between glyphs and none after the last.
        // "0/0/0" has 5 characters, so it is 5 × 6 - 1 = 29 pixels wide before scaling.
        const int naturalWidth = static_cast<int>(text.size()) * advance - 1;
        int scale = 4;
        // Scale starts at 4 and shrinks while the text would cover the margin of one grid step on
        // each side. It never goes below 1.
        while (scale > 1 && naturalWidth * scale > tileSize - 2 * gridStep)
            --scale;
        const int left = (tileSize - naturalWidth * scale) / 2;
        const int top = (tileSize - glyphHeight * scale) / 2;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const Glyph& glyph = glyphFor(text[i]);
            for (int row = 0; row < glyphHeight; ++row) {
                for (int column = 0; column < glyphWidth; ++column) {
                    // Following the font's layout, 0x10 shifted right by the column number picks
                    // that column's pixel, from left to right.
                    if (!(glyph[row] & (0x10 >> column)))
                        continue;
                    for (int dy = 0; dy < scale; ++dy)
                        for (int dx = 0; dx < scale; ++dx)
                            set(left + (static_cast<int>(i) * advance + column) * scale + dx,
                                top + row * scale + dy, ink);
                }
            }
        }
    }

private:
    std::uint8_t* pixels_;
    int stride_;
};

}  // namespace

bool isTile(int z, long long x, long long y)
{
    if (z < 0 || z > maxTileZoom)
        return false;
    // A zoom level z has 2^z tiles on each side. At z = 2, x and y may be 0 to 3, and (2, 4, 0) is
    // refused.
    const long long side = 1LL << z;
    return x >= 0 && y >= 0 && x < side && y < side;
}

std::string renderTilePng(int z, long long x, long long y)
{
    if (!isTile(z, x, y))
        return {};
    std::unique_ptr<GdkPixbuf, decltype(&g_object_unref)> pixbuf(
        gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, tileSize, tileSize), g_object_unref);
    if (!pixbuf)
        return {};
    Canvas canvas(pixbuf.get());
    for (int py = 0; py < tileSize; ++py) {
        for (int px = 0; px < tileSize; ++px) {
            Colour colour = land;
            // The edge colour is drawn only on the first row and column, so tiles placed side by
            // side show a single line between them. The grid is drawn on every 32nd other row and
            // column.
            if (px == 0 || py == 0)
                colour = tileEdge;
            else if (px % gridStep == 0 || py % gridStep == 0)
                colour = gridLine;
            canvas.set(px, py, colour);
        }
    }
    canvas.writeCentred(std::to_string(z) + "/" + std::to_string(x) + "/" + std::to_string(y));

    gchar* buffer = nullptr;
    gsize size = 0;
    // A failed encode, like a failed allocation above, returns an empty string, which the caller
    // treats as a render failure.
    if (!gdk_pixbuf_save_to_buffer(pixbuf.get(), &buffer, &size, "png", nullptr, nullptr))
        return {};
    std::string png(buffer, size);
    g_free(buffer);
    return png;
}

std::optional<std::string> TileCache::tile(int z, long long x, long long y)
{
    // Numbers outside the tile range return nullopt before taking the lock, so they are neither
    // rendered nor cached.
    if (!isTile(z, x, y))
        return std::nullopt;
    // Rendering under the lock also keeps the PNG encoder on one thread at a time.
    std::lock_guard lock(mutex_);
    const auto key = std::make_tuple(z, x, y);
    if (const auto found = tiles_.find(key); found != tiles_.end())
        return found->second;
    std::string png = renderTilePng(z, x, y);
    if (png.empty())
        return png;  // the encoder failed: not kept, tried again next time
    // Once the cache is full, it is cleared completely instead of evicting single entries, which
    // keeps memory bounded at the cost of re-rendering afterwards.
    if (tiles_.size() >= maxTiles)
        tiles_.clear();
    tiles_.emplace(key, png);
    return png;
}

}  // namespace vantelo::campus
