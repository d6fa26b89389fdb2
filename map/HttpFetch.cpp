#include "map/HttpFetch.h"

#include "platform/services/Services.h"

namespace vantelo {

std::optional<std::string> fetchSynchronously(const std::string& url, const FetchOptions& options)
{
    // Without the services module there is no network: the same answer as
    // no connection (the loader has said why, once).
    if (platform::Services* services = platform::services())
        return services->fetch(url, options);
    return std::nullopt;
}

}  // namespace vantelo
