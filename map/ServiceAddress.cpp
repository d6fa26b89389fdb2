#include "map/ServiceAddress.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <strings.h>

#include <cstring>
#include <memory>

namespace vantelo {

namespace {

using UrlHandle = std::unique_ptr<CURLU, decltype(&curl_url_cleanup)>;

// A part of a parsed URL; empty when the URL has no such part.
std::string urlPart(CURLU* url, CURLUPart which)
{
    char* text = nullptr;
    if (curl_url_get(url, which, &text, 0) != CURLUE_OK || !text)
        return {};
    std::string result = text;
    curl_free(text);
    return result;
}

ServiceAddressCheck refused(std::string reason)
{
    ServiceAddressCheck check;
    check.reason = std::move(reason);
    return check;
}

}  // namespace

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

    // Parse with curl's own parser, so that the host checked here is the
    // host that the fetch will connect to.
    UrlHandle url(curl_url(), curl_url_cleanup);
    if (!url || curl_url_set(url.get(), CURLUPART_URL, trimmed.c_str(), 0) != CURLUE_OK)
        return refused("it is not a valid URL");

    const std::string scheme = urlPart(url.get(), CURLUPART_SCHEME);
    const std::string host = urlPart(url.get(), CURLUPART_HOST);
    if (host.empty())
        return refused("it names no host");
    if (!urlPart(url.get(), CURLUPART_QUERY).empty() || trimmed.find('?') != std::string::npos)
        return refused("it carries a query");
    if (!urlPart(url.get(), CURLUPART_FRAGMENT).empty() || trimmed.find('#') != std::string::npos)
        return refused("it carries a fragment");

    if (scheme == "https" || (scheme == "http" && isLoopbackHost(host))) {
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
