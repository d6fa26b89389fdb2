/*
 * Keeps decoded textures keyed by image name and requested size, and drops the least recently used
 * entry once the capacity is reached. Each entry holds its own position in the recency list, so a
 * hit moves to the front in constant time. Entries read from files carry a stat stamp that is
 * compared on every lookup, so a file that has changed is decoded again.
 */
#include "platform/ui/TextureCache.h"

#include "platform/Image.h"

#include <gdkmm/pixbuf.h>
#include <gio/gio.h>
#include <sys/stat.h>

namespace vantelo::ui {

TextureCache& TextureCache::shared()
{
    static TextureCache cache;
    return cache;
}

// A capacity of 0 becomes 1, so the eviction in texture() always finds an entry to remove when the
// map is full.
TextureCache::TextureCache(std::size_t capacity) : capacity_(capacity == 0 ? 1 : capacity) {}

void TextureCache::clear()
{
    entries_.clear();
    uses_.clear();
}

bool TextureCache::stampOf(const std::string& path, FileStamp& stamp)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return false;
    // Inode, size and modification time together, so a file replaced under the same name with
    // equal size and time still differs by its inode.
    stamp = {static_cast<unsigned long long>(status.st_ino), static_cast<long long>(status.st_size),
             static_cast<long long>(status.st_mtim.tv_sec), static_cast<long long>(status.st_mtim.tv_nsec)};
    return true;
}

Glib::RefPtr<Gdk::Texture> TextureCache::texture(const std::string& name, int width, int height)
{
    // Any non-positive dimension sets both to 0, the image's own size, so (0, 50) and (-1, -1)
    // share one entry.
    if (width <= 0 || height <= 0)
        width = height = 0;
    // For example "pin.png" at 60 by 80 gives the key "pin.png\n60x80".
    const std::string key = name + '\n' + std::to_string(width) + 'x' + std::to_string(height);

    auto found = entries_.find(key);
    if (found != entries_.end()) {
        FileStamp now;
        // Bundle entries skip the stat. A file that is gone or has a different stamp falls
        // through, and its stale entry is dropped before the image is decoded again.
        if (found->second.fromBundle || (stampOf(name, now) && now == found->second.stamp)) {
            uses_.splice(uses_.begin(), uses_, found->second.use);
            return found->second.texture;
        }
        uses_.erase(found->second.use);
        entries_.erase(found);
    }

    Entry entry;
    // Only a name without a slash is looked up in the bundle. Anything else is treated as a file
    // and must be stat-able, or the result is empty.
    entry.fromBundle = name.find('/') == std::string::npos &&
                       g_resources_get_info(platform::bundleImagePath(name).c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE,
                                            nullptr, nullptr, nullptr);
    if (!entry.fromBundle && !stampOf(name, entry.stamp))
        return {};
    const platform::Image image = platform::Image::named(name, width, height);
    if (!image)
        return {};
    entry.texture = Gdk::Texture::create_for_pixbuf(Glib::wrap(image.pixbuf(), true));

    // Evicts the list's back, the least recently used entry, before inserting, so the size never
    // exceeds capacity_.
    if (entries_.size() >= capacity_) {
        entries_.erase(uses_.back());
        uses_.pop_back();
    }
    uses_.push_front(key);
    entry.use = uses_.begin();
    return entries_.emplace(key, std::move(entry)).first->second.texture;
}

}  // namespace vantelo::ui
