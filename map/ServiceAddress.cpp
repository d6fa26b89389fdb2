#include "map/ServiceAddress.h"

#include <arpa/inet.h>
#include <glib.h>
#include <netinet/in.h>
#include <strings.h>

#include <cstring>

namespace vantelo {

namespace {

ServiceAddressCheck refused(std::string reason)
{
    ServiceAddressCheck check;
    check.reason = std::move(reason);
    return check;
}

}  // namespace

std::optional<UrlParts> parseUrl(std::string_view url)
{
    GUri* parsed = g_uri_parse(std::string(url).c_str(), G_URI_FLAGS_NONE, nullptr);
    if (!parsed)
        return std::nullopt;
    auto part = [](const char* text) { return std::string(text ? text : ""); };
    UrlParts parts{part(g_uri_get_scheme(parsed)), part(g_uri_get_host(parsed)), part(g_uri_get_query(parsed)),
                   part(g_uri_get_fragment(parsed))};
    g_uri_unref(parsed);
    // GLib lets through host names that no resolver takes (with spaces, for
    // one); such a URL is none.
    for (const unsigned char c : parts.host)
        if (c <= 0x20 || c == 0x7f || std::strchr("\"<>\\^`{|}", c))
            return std::nullopt;
    if (parts.host.find(':') != std::string::npos)
        parts.host = "[" + parts.host + "]";
    return parts;
}

bool isLoopbackHost(std::string_view host)
{
    if (host.size() == 9 && strncasecmp(host.data(), "localhost", 9) == 0)
        return true;

    std::string literal(host);
    if (literal.size() >= 2 && literal.front() == '[' && literal.back() == ']')
        literal = literal.substr(1, literal.size() - 2);

    in_addr v4{};
    if (inet_pton(AF_INET, literal.c_str(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, literal.c_str(), &v6) == 1)
        return std::memcmp(&v6, &in6addr_loopback, sizeof v6) == 0;
    return false;
}

ServiceAddressCheck checkServiceAddress(std::string_view address)
{
    std::string trimmed(address);
    while (!trimmed.empty() && trimmed.back() == '/')
        trimmed.pop_back();
    if (trimmed.find("://") == std::string::npos)
        return refused("it names no scheme; use an https address");

    // The fetch checks the same rule again on the address as curl reads it
    // (map/CurlFetch.cpp), where it connects: should GLib's parser and
    // curl's disagree about an address, the fetch refuses it.
    const std::optional<UrlParts> url = parseUrl(trimmed);
    if (!url)
        return refused("it is not a valid URL");
    if (url->host.empty())
        return refused("it names no host");
    if (!url->query.empty() || trimmed.find('?') != std::string::npos)
        return refused("it carries a query");
    if (!url->fragment.empty() || trimmed.find('#') != std::string::npos)
        return refused("it carries a fragment");

    // GLib gives the scheme in lower case.
    const std::string& scheme = url->scheme;
    if (scheme == "https" || (scheme == "http" && isLoopbackHost(url->host))) {
        ServiceAddressCheck check;
        check.accepted = true;
        check.base = std::move(trimmed);
        return check;
    }
    if (scheme == "http")
        return refused("plain http is accepted only for a loopback host; use https");
    return refused("only https addresses are accepted");
}

}  // namespace vantelo
