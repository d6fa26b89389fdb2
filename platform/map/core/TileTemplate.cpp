/*
 * Checks, fills and expands tile URL templates by plain text substitution. checkTemplate fills
 * every placeholder with 0 and parses the result to judge the scheme and the host. fillKey puts
 * the escaped key in once, and tileAddress then fills in the tile numbers for each request.
 * cacheName turns the unfilled template into a folder name.
 */
#include "platform/map/core/TileTemplate.h"

#include "map/ServiceAddress.h"

#include <glib.h>

#include <memory>

namespace vantelo::platform::tiles {

namespace {

// A refusal carries an empty host, and its reason never quotes the template.
TemplateCheck refused(std::string reason) { return {false, std::move(reason), {}}; }

// Scans left to right and resumes after each placeholder it replaced, so a value that itself
// contains the placeholder is not replaced again.
std::string replaceAll(std::string_view text, std::string_view placeholder, std::string_view value)
{
    std::string result;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find(placeholder, from)) != std::string_view::npos;
         from = at + placeholder.size()) {
        result.append(text.substr(from, at - from));
        result.append(value);
    }
    result.append(text.substr(from));
    return result;
}

}  // namespace

TemplateCheck checkTemplate(std::string_view urlTemplate)
{
    // Either row placeholder passes this check; {z} and {x} are both required.
    const bool hasRow = urlTemplate.find("{y}") != std::string_view::npos ||
                        urlTemplate.find("{tmsy}") != std::string_view::npos;
    if (urlTemplate.find("{z}") == std::string_view::npos || urlTemplate.find("{x}") == std::string_view::npos ||
        !hasRow)
        return refused("it does not name {z}, {x} and {y}");

    // Check the address that a tile request would go to, read by GLib's
    // parser as the tiles' downloads (libsoup) read it.
    std::string sample(urlTemplate);
    for (std::string_view placeholder : {"{z}", "{x}", "{y}", "{tmsy}", "{key}"})
        sample = replaceAll(sample, placeholder, "0");
    // Text without a scheme separator is refused without being parsed.
    const std::optional<UrlParts> url = sample.find("://") != std::string::npos ? parseUrl(sample) : std::nullopt;
    if (!url)
        return refused("it is not a valid URL");
    const std::string& scheme = url->scheme;
    const std::string& host = url->host;
    if (host.empty())
        return refused("it names no host");
    // The host is returned with an acceptance because the attribution names it.
    if (scheme == "https" || (scheme == "http" && isLoopbackHost(host)))
        return {true, {}, host};
    if (scheme == "http")
        return refused("plain http is accepted only for a loopback host; use https");
    return refused("only https addresses are accepted");
}

bool needsKey(std::string_view urlTemplate) { return urlTemplate.find(keyPlaceholder) != std::string_view::npos; }

std::string fillKey(std::string_view urlTemplate, std::string_view key)
{
    std::unique_ptr<char, decltype(&g_free)> escaped(
        g_uri_escape_string(std::string(key).c_str(), nullptr, FALSE), g_free);
    return replaceAll(urlTemplate, keyPlaceholder, escaped.get());
}

std::string tileAddress(std::string_view url, int zoom, int x, int y)
{
    std::string address = replaceAll(url, "{z}", std::to_string(zoom));
    address = replaceAll(address, "{x}", std::to_string(x));
    address = replaceAll(address, "{y}", std::to_string(y));
    // TMS rows count from the south: at zoom 2, row 0 becomes (1 << 2) - 0 - 1 = 3.
    return replaceAll(address, "{tmsy}", std::to_string((1 << zoom) - y - 1));
}

std::string cacheName(std::string_view urlTemplate)
{
    std::string name(urlTemplate);
    // Every byte that is not an ASCII letter or digit becomes '_', so templates that differ only
    // in such characters share a cache name.
    for (char& c : name)
        if (!g_ascii_isalnum(c))
            c = '_';
    return "vantelo-" + name;
}

}  // namespace vantelo::platform::tiles
