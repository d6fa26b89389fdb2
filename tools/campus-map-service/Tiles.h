#pragma once

// Generated raster map tiles: plain land with a light grid and the tile's
// z/x/y written on it, so that neighbouring tiles are told apart at a glance.

#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>

namespace vantelo::campus {

inline constexpr int tileSize = 256;
inline constexpr int maxTileZoom = 22;

// Whether z/x/y names a tile of the usual web map pyramid.
bool isTile(int z, long long x, long long y);

// The 256x256 PNG of a tile; empty when z/x/y names no tile.
std::string renderTilePng(int z, long long x, long long y);

// Rendered tiles kept in memory. Safe from any thread.
class TileCache {
public:
    // Absent when z/x/y names no tile; empty when the PNG could not be made.
    std::optional<std::string> tile(int z, long long x, long long y);

private:
    // A map viewed for a long time asks for ever new tiles: start afresh
    // rather than grow without bound.
    static constexpr std::size_t maxTiles = 4096;

    std::mutex mutex_;
    std::map<std::tuple<int, long long, long long>, std::string> tiles_;
};

}  // namespace vantelo::campus
