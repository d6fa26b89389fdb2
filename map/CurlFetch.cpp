#include "map/CurlFetch.h"

#include "map/ServiceAddress.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace vantelo {

namespace {

constexpr char userAgent[] = "Vantelo/0.1 (campus events)";

struct Download {
    std::string body;
    std::size_t limit = 0;
};

// Returning less than was handed over makes curl abandon the transfer.
std::size_t appendBody(char* data, std::size_t size, std::size_t count, void* target)
{
    auto* download = static_cast<Download*>(target);
    const std::size_t bytes = size * count;
    if (bytes > download->limit - download->body.size())
        return 0;
    try {
        download->body.append(data, bytes);
    } catch (...) {
        return 0;
    }
    return bytes;
}

using UrlHandle = std::unique_ptr<CURLU, decltype(&curl_url_cleanup)>;

std::string urlPart(CURLU* url, CURLUPart which)
{
    char* text = nullptr;
    if (curl_url_get(url, which, &text, 0) != CURLUE_OK || !text)
        return {};
    std::string result = text;
    curl_free(text);
    return result;
}

// The address as curl reads it, which is where the fetch connects: https,
// or plain http to a loopback host only. The addresses were checked when
// they were configured, by GLib's parser; a text that the two parsers read
// differently is refused here.
UrlHandle connectableUrl(const std::string& text)
{
    UrlHandle url(curl_url(), curl_url_cleanup);
    if (!url || curl_url_set(url.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK)
        return UrlHandle(nullptr, curl_url_cleanup);
    const std::string scheme = urlPart(url.get(), CURLUPART_SCHEME);
    if (scheme == "https" || (scheme == "http" && isLoopbackHost(urlPart(url.get(), CURLUPART_HOST))))
        return url;
    return UrlHandle(nullptr, curl_url_cleanup);
}

void initialiseCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

std::optional<std::string> curlFetch(const std::string& url, const FetchOptions& options)
{
    initialiseCurlOnce();
    const UrlHandle address = connectableUrl(url);
    if (!address)
        return std::nullopt;
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl)
        return std::nullopt;

    Download download;
    download.limit = options.maxBodyBytes;
    CURL* handle = curl.get();
    // The very address checked above.
    curl_easy_setopt(handle, CURLOPT_CURLU, address.get());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(handle, CURLOPT_USERAGENT, userAgent);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connectTimeout.count()));
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(options.totalTimeout.count()));
    // Time-outs by signal would disturb the rest of the process.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &download);

    if (curl_easy_perform(handle) != CURLE_OK)
        return std::nullopt;

    long httpStatus = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &httpStatus);
    if ((httpStatus < 200 || httpStatus > 299) && download.body.empty())
        return std::nullopt;
    return std::move(download.body);
}

}  // namespace vantelo
