#pragma once

#include <string>

typedef struct _ShumateDataSource ShumateDataSource;

namespace vantelo::ui {

// The map's tile downloads, in place of libshumate's own downloader, which in
// libshumate 1.0.3 (built with libsoup 3) sends its own user agent whatever
// shumate_set_user_agent says, and names its cache folder after the whole
// URL (and warns with that path), which would put a key on disk and in log
// lines. This source sends the app's user agent, keeps the URL in memory
// only, caches under a name made from the template without the key, and
// never puts the URL into an error. Tiles come in as libshumate's downloader
// has them: cache first, then the network (revalidated after a week), with a
// time-out and two connections per server.
//
// `url` has the key filled in and {z}, {x}, {y} or {tmsy} left for the tile;
// `cacheName` names the tile cache folder. Returns a new reference.
ShumateDataSource* newTileSource(const std::string& url, const std::string& cacheName,
                                 const std::string& userAgent);

}  // namespace vantelo::ui
