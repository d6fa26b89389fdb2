#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vantelo {

// The parts of an absolute URL, as GLib reads it; an IPv6 host keeps its
// brackets, as it stands in the URL.
struct UrlParts {
    std::string scheme;
    std::string host;
    std::string query;
    std::string fragment;
};
// Nothing when the text is no absolute URL.
std::optional<UrlParts> parseUrl(std::string_view url);

// The outcome of checking the configured web map service address.
struct ServiceAddressCheck {
    bool accepted = false;
    // The address with trailing slashes removed, when accepted; the request
    // paths ("/maps/api/...") are appended to it.
    std::string base;
    // Why the address was refused, for a log line. Never contains the
    // address itself: it could carry credentials.
    std::string reason;
};

// Accepts an absolute https address, or http when the host is a loopback
// address (127.0.0.0/8, ::1, localhost), so that the key never crosses a
// network in clear. The address may carry a port and a path, but no query or
// fragment, since the request's query is appended to it.
ServiceAddressCheck checkServiceAddress(std::string_view address);

// True for localhost and the IPv4 and IPv6 loopback addresses. IPv6 hosts
// may be given in brackets, as they stand in a URL.
bool isLoopbackHost(std::string_view host);

}  // namespace vantelo
