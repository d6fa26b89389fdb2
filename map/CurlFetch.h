#pragma once

#include "map/HttpFetch.h"

namespace vantelo {

// fetchSynchronously over libcurl, as map/HttpFetch.h describes it (in the
// services module).
std::optional<std::string> curlFetch(const std::string& url, const FetchOptions& options);

}  // namespace vantelo
