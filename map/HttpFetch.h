#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

namespace vantelo {

struct FetchOptions {
    // Requests wait for their replies one after another, so neither may be
    // unbounded: a silent service must not hold up the requests behind it.
    std::chrono::milliseconds connectTimeout{10'000};
    std::chrono::milliseconds totalTimeout{30'000};
    // Replies are a few kilobytes; a body beyond this ends the fetch as failed.
    std::size_t maxBodyBytes = 16 * 1024 * 1024;
};

// GETs the URL and waits for the whole body. Absent when the fetch fails
// (no connection, time-out, TLS failure, a URL curl refuses, an address
// that is neither https nor plain http to a loopback host as curl reads it,
// a body over the size limit, no services module) or when the server answers with a
// non-2xx status and an empty body; a non-2xx status with a body yields the
// body, as an error page is still the reply. Redirects are not followed. TLS
// peers are verified. The first call may load the services module: call it
// off the main thread, as everything that waits on the network is.
std::optional<std::string> fetchSynchronously(const std::string& url, const FetchOptions& options);

}  // namespace vantelo
