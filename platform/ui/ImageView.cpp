/*
 * Decodes the picture that the scene file gave a GtkPicture once, in the constructor, and then
 * sends every image through setImage. That way the stored image_ and what the widget shows stay
 * the same.
 */
#include "platform/ui/ImageView.h"

#include "platform/Log.h"
#include "platform/ui/View.h"

#include <gio/gio.h>

#include <cstdint>
#include <vector>

namespace vantelo::ui {

namespace {

platform::Image decodeFile(GFile* file)
{
    char* contents = nullptr;
    gsize length = 0;
    GError* error = nullptr;
    // If the file can't be read, the error is logged with the file's URI and an empty image is
    // returned, so the view shows nothing.
    if (!g_file_load_contents(file, nullptr, &contents, &length, nullptr, &error)) {
        char* uri = g_file_get_uri(file);
        platform::logLine(std::string("The scene's picture ") + uri + " can't be read: " + error->message);
        g_free(uri);
        g_clear_error(&error);
        return {};
    }
    std::vector<std::uint8_t> bytes(contents, contents + length);
    g_free(contents);
    return platform::Image::fromBytes(bytes);
}

}  // namespace

ImageView::ImageView(Gtk::Picture& picture) : picture_(picture)
{
    if (GFile* file = gtk_picture_get_file(picture_.gobj()))
        setImage(decodeFile(file));
}

void ImageView::setImage(const platform::Image& image)
{
    image_ = image;
    ui::setImage(picture_, image_);
}

void ImageView::setImageNamed(const std::string& name) { setImage(platform::Image::named(name)); }

}  // namespace vantelo::ui
