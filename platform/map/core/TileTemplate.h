#pragma once

#include <string>
#include <string_view>

namespace vantelo::platform {

// The address of the map's raster tiles: a URL with {z}, {x} and {y} (or
// {tmsy}) where the tile's zoom level and column and row go, and optionally
// {key} where the registered map view key goes.
namespace tiles {

inline constexpr std::string_view keyPlaceholder = "{key}";

struct TemplateCheck {
    bool accepted = false;
    // Why the template was refused, for a log line. Never contains the
    // template: it could carry credentials.
    std::string reason;
    // The tile server's host name, when accepted: the attribution names it.
    std::string host;
};

// Accepts an https template, or an http one whose host is a loopback
// address, so that a key never crosses a network in clear; it must name
// {z}, {x} and {y} (or {tmsy}).
TemplateCheck checkTemplate(std::string_view urlTemplate);

// Whether the template asks for the map view key.
bool needsKey(std::string_view urlTemplate);

// The template with every {key} replaced by the key, percent-encoded. The
// result holds a secret: never print or log it.
std::string fillKey(std::string_view urlTemplate, std::string_view key);

// The address of one tile: the template (its key filled in, if it has one)
// with the tile's zoom level, column and row, {tmsy} being the row counted
// from the south as TMS servers count it.
std::string tileAddress(std::string_view url, int zoom, int x, int y);

// A folder name for the template's tile cache, made from the template before
// the key is filled in, so that the key never lands in a file name.
std::string cacheName(std::string_view urlTemplate);

}  // namespace tiles

}  // namespace vantelo::platform
