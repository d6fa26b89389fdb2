/*
 * Defines a libshumate data source that serves tiles from a file cache and downloads them over
 * HTTP with libsoup. Each request reads the cache first. A cached tile is emitted at once and
 * returned when it was modified less than seven days ago; otherwise the network is asked again,
 * with the tile's ETag when it has one. A 304 answer marks the cached tile as up to date and
 * returns it. A new body is emitted, stored with its ETag and returned. On any failure the cached
 * bytes are used when there are some. The HTTP session is created on the first network fetch.
 */
#include "platform/map/TileSource.h"

#include "platform/map/core/TileTemplate.h"

#include <libsoup/soup.h>
#include <shumate/shumate.h>

#include <string>

// A GObject type of ours, in the C manner that GObject asks for.
struct VanteloTileSource {
    // The parent instance comes first, so GObject casts and asSource can treat a pointer to the
    // struct as a pointer to its parent.
    ShumateDataSource parent_instance;
    // These are pointers because GObject allocates instance memory zero-filled and runs no C++
    // constructors. The strings are made in init and deleted in finalize.
    std::string* url;
    std::string* userAgent;
    SoupSession* session;
    ShumateFileCache* cache;
};

struct VanteloTileSourceClass {
    ShumateDataSourceClass parent_class;
};

G_DEFINE_TYPE(VanteloTileSource, vantelo_tile_source, SHUMATE_TYPE_DATA_SOURCE)

namespace {

// max-conns is set to twice this, so 4 connections in total.
constexpr guint connectionsPerHost = 2;  // tile servers ask for few at a time
constexpr guint timeoutSeconds = 30;
constexpr GTimeSpan freshFor = 7 * G_TIME_SPAN_DAY;

VanteloTileSource* asSource(gpointer object) { return reinterpret_cast<VanteloTileSource*>(object); }

// Owned by the task's data: it is deleted with the task. It releases the cached bytes, the ETag
// and the message it holds.
struct TileRequest {
    int x = 0;
    int y = 0;
    int zoom = 0;
    GBytes* cached = nullptr;
    char* etag = nullptr;
    SoupMessage* message = nullptr;

    ~TileRequest()
    {
        if (cached)
            g_bytes_unref(cached);
        g_free(etag);
        if (message)
            g_object_unref(message);
    }
};

// A tile that the network could not bring is still shown from the cache when it has one.
void returnCachedOrError(GTask* task, TileRequest* tile, GError* error)
{
    // The error is used up on both branches: it is freed here, or handed to the task.
    if (tile->cached) {
        g_error_free(error);
        // A new reference goes to the task, because the request still releases its own reference
        // in its destructor.
        g_task_return_pointer(task, g_bytes_ref(tile->cached), reinterpret_cast<GDestroyNotify>(g_bytes_unref));
    } else {
        g_task_return_error(task, error);
    }
}

void onTileRead(GObject* sessionObject, GAsyncResult* result, gpointer data)
{
    GTask* task = G_TASK(data);
    auto* tile = static_cast<TileRequest*>(g_task_get_task_data(task));
    auto* self = asSource(g_task_get_source_object(task));
    GError* error = nullptr;
    GBytes* body = soup_session_send_and_read_finish(SOUP_SESSION(sessionObject), result, &error);

    if (!body) {
        returnCachedOrError(task, tile, error);
    } else if (soup_message_get_status(tile->message) == SOUP_STATUS_NOT_MODIFIED && tile->cached) {
        shumate_file_cache_mark_up_to_date(self->cache, tile->x, tile->y, tile->zoom);
        g_task_return_pointer(task, g_bytes_ref(tile->cached), reinterpret_cast<GDestroyNotify>(g_bytes_unref));
        g_bytes_unref(body);
    } else if (!SOUP_STATUS_IS_SUCCESSFUL(soup_message_get_status(tile->message))) {
        // The status only: the URL holds the key.
        returnCachedOrError(task, tile,
                            g_error_new(SHUMATE_TILE_DOWNLOADER_ERROR, SHUMATE_TILE_DOWNLOADER_ERROR_BAD_RESPONSE,
                                        "Unable to download tile: HTTP %u",
                                        soup_message_get_status(tile->message)));
        g_bytes_unref(body);
    } else {
        // The body is emitted and stored before it is returned, because the task takes the read's
        // own reference without adding one.
        g_signal_emit_by_name(self, "received-data", tile->x, tile->y, tile->zoom, body);
        const char* etag = soup_message_headers_get_one(soup_message_get_response_headers(tile->message), "ETag");
        shumate_file_cache_store_tile_async(self->cache, tile->x, tile->y, tile->zoom, body, etag, nullptr, nullptr,
                                            nullptr);
        g_task_return_pointer(task, body, reinterpret_cast<GDestroyNotify>(g_bytes_unref));
    }
    // Each branch has finished the task, so the reference from g_task_new, carried through the
    // callbacks, is dropped here.
    g_object_unref(task);
}

void fetchFromNetwork(GTask* task)
{
    auto* self = asSource(g_task_get_source_object(task));
    auto* tile = static_cast<TileRequest*>(g_task_get_task_data(task));
    // A template that does not make a valid address leaves the message null, which is handled just
    // below.
    tile->message = soup_message_new(
        SOUP_METHOD_GET, vantelo::platform::tiles::tileAddress(*self->url, tile->zoom, tile->x, tile->y).c_str());
    if (!tile->message) {
        returnCachedOrError(task, tile,
                            g_error_new_literal(SHUMATE_TILE_DOWNLOADER_ERROR,
                                                SHUMATE_TILE_DOWNLOADER_ERROR_MALFORMED_URL,
                                                "The tile address is not a valid URL"));
        g_object_unref(task);
        return;
    }
    // The ETag read from the cache makes the request conditional, so the server can answer 304.
    if (tile->etag)
        soup_message_headers_append(soup_message_get_request_headers(tile->message), "If-None-Match", tile->etag);
    if (!self->session)
        self->session = soup_session_new_with_options("user-agent", self->userAgent->c_str(), "max-conns-per-host",
                                                      connectionsPerHost, "max-conns", connectionsPerHost * 2,
                                                      "timeout", timeoutSeconds, nullptr);
    // The task is passed as user data, so its reference lives on until onTileRead drops it.
    soup_session_send_and_read_async(self->session, tile->message, G_PRIORITY_DEFAULT,
                                     g_task_get_cancellable(task), onTileRead, task);
}

void onCacheRead(GObject* cacheObject, GAsyncResult* result, gpointer data)
{
    GTask* task = G_TASK(data);
    auto* tile = static_cast<TileRequest*>(g_task_get_task_data(task));
    auto* self = asSource(g_task_get_source_object(task));
    GDateTime* modified = nullptr;
    // Cache errors are ignored. A missing or unreadable tile leaves cached null, and the request
    // goes straight to the network.
    tile->cached = shumate_file_cache_get_tile_finish(SHUMATE_FILE_CACHE(cacheObject), &tile->etag, &modified,
                                                      result, nullptr);
    if (tile->cached) {
        // The cached tile is emitted even when it is stale, before it is revalidated.
        g_signal_emit_by_name(self, "received-data", tile->x, tile->y, tile->zoom, tile->cached);
        GDateTime* now = g_date_time_new_now_utc();
        // A tile with no modification time counts as stale.
        const bool fresh = modified && g_date_time_difference(now, modified) < freshFor;
        g_date_time_unref(now);
        if (modified)
            g_date_time_unref(modified);
        if (fresh) {
            g_task_return_pointer(task, g_bytes_ref(tile->cached), reinterpret_cast<GDestroyNotify>(g_bytes_unref));
            g_object_unref(task);
            return;
        }
    }
    fetchFromNetwork(task);
}

void getTileDataAsync(ShumateDataSource* source, int x, int y, int zoom, GCancellable* cancellable,
                      GAsyncReadyCallback callback, gpointer data)
{
    auto* self = asSource(source);
    GTask* task = g_task_new(source, cancellable, callback, data);
    auto* tile = new TileRequest;
    tile->x = x;
    tile->y = y;
    tile->zoom = zoom;
    // The lambda captures nothing, so it converts to the plain function pointer that
    // GDestroyNotify needs.
    g_task_set_task_data(task, tile, [](gpointer request) { delete static_cast<TileRequest*>(request); });
    shumate_file_cache_get_tile_async(self->cache, x, y, zoom, cancellable, onCacheRead, task);
}

GBytes* getTileDataFinish(ShumateDataSource*, GAsyncResult* result, GError** error)
{
    // The caller gets the bytes the task returned, or null with the error set.
    return static_cast<GBytes*>(g_task_propagate_pointer(G_TASK(result), error));
}

}  // namespace

static void vantelo_tile_source_finalize(GObject* object)
{
    auto* self = asSource(object);
    delete self->url;
    delete self->userAgent;
    g_clear_object(&self->session);
    g_clear_object(&self->cache);
    G_OBJECT_CLASS(vantelo_tile_source_parent_class)->finalize(object);
}

static void vantelo_tile_source_class_init(VanteloTileSourceClass* klass)
{
    G_OBJECT_CLASS(klass)->finalize = vantelo_tile_source_finalize;
    SHUMATE_DATA_SOURCE_CLASS(klass)->get_tile_data_async = getTileDataAsync;
    SHUMATE_DATA_SOURCE_CLASS(klass)->get_tile_data_finish = getTileDataFinish;
}

static void vantelo_tile_source_init(VanteloTileSource* self)
{
    self->url = new std::string;
    self->userAgent = new std::string;
}

namespace vantelo::ui {

ShumateDataSource* newTileSource(const std::string& url, const std::string& cacheName, const std::string& userAgent)
{
    auto* self = asSource(g_object_new(vantelo_tile_source_get_type(), nullptr));
    *self->url = url;
    *self->userAgent = userAgent;
    // The size limit is given in bytes, 100,000,000. The cache name picks this source's own cache.
    self->cache = shumate_file_cache_new_full(100 * 1000 * 1000, cacheName.c_str(), nullptr);
    return SHUMATE_DATA_SOURCE(self);
}

}  // namespace vantelo::ui
