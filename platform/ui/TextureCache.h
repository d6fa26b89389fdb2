#pragma once

#include <gdkmm/texture.h>

#include <cstddef>
#include <list>
#include <string>
#include <unordered_map>

namespace vantelo::ui {

// Pictures for the screen, decoded once per name and size and shared by every
// view that shows them: a list of thousands of rows over a few photos holds a
// few textures. Used from the main thread only.
class TextureCache {
public:
    static TextureCache& shared();

    explicit TextureCache(std::size_t capacity = 256);

    // The image under a bundle name or a file path (as platform::Image::named
    // finds it) decoded to cover width x height pixels (its own size when
    // either is 0); empty when there is none. A file that has changed since
    // it was decoded is decoded again.
    Glib::RefPtr<Gdk::Texture> texture(const std::string& name, int width, int height);

    std::size_t size() const { return entries_.size(); }
    void clear();

private:
    struct FileStamp {
        unsigned long long inode = 0;
        long long size = 0;
        long long modifiedSeconds = 0;
        long long modifiedNanoseconds = 0;
        friend bool operator==(const FileStamp&, const FileStamp&) = default;
    };
    struct Entry {
        Glib::RefPtr<Gdk::Texture> texture;
        bool fromBundle = false;
        FileStamp stamp;
        std::list<std::string>::iterator use;
    };

    static bool stampOf(const std::string& path, FileStamp& stamp);

    std::size_t capacity_;
    std::unordered_map<std::string, Entry> entries_;
    std::list<std::string> uses_;  // most recent first
};

}  // namespace vantelo::ui
