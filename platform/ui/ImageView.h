#pragma once

#include "platform/Image.h"
#include "platform/ui/SceneAdapter.h"

#include <gtkmm/picture.h>

#include <string>

namespace vantelo::ui {

// An image view of a scene (a GtkPicture) that knows the picture it shows, so
// a screen can store exactly what the person sees. Bind it with
// scene.adapter<ui::ImageView, Gtk::Picture>(id). A picture that the scene
// file gives the view (its "file" property) is decoded once and shown from
// then on as the view's image.
class ImageView : public SceneAdapter {
public:
    explicit ImageView(Gtk::Picture& picture);

    Gtk::Picture& widget() { return picture_; }

    // The picture shown; empty when the view shows none.
    const platform::Image& image() const { return image_; }
    // An empty image clears the view.
    void setImage(const platform::Image& image);
    // The picture under a bundle name or a file path, read now: a file that
    // was rewritten since shows its new content.
    void setImageNamed(const std::string& name);

private:
    Gtk::Picture& picture_;
    platform::Image image_;
};

}  // namespace vantelo::ui
