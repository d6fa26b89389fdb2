#include "platform/ui/View.h"

#include <gdkmm/texture.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/image.h>
#include <gtkmm/stylecontext.h>
#include <pangomm/attrlist.h>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace vantelo::ui {

namespace {

const char* const foregroundKey = "vantelo-foreground";

struct Foreground {
    Color color;
    Glib::RefPtr<Gtk::CssProvider> provider;
};

int channel255(double value) { return static_cast<int>(std::lround(std::clamp(value, 0.0, 1.0) * 255.0)); }

guint16 channel16(double value)
{
    return static_cast<guint16>(std::lround(std::clamp(value, 0.0, 1.0) * 65535.0));
}

}  // namespace

std::string Color::cssText() const
{
    return fmt::format("rgba({},{},{},{})", channel255(red), channel255(green), channel255(blue),
                       std::clamp(alpha, 0.0, 1.0));
}

void setAlpha(Gtk::Widget& view, double value) { view.set_opacity(value); }
double alpha(const Gtk::Widget& view) { return view.get_opacity(); }

void setUserInteractionEnabled(Gtk::Widget& view, bool enabled)
{
    // Neither pointer nor keyboard reaches the view or anything inside it.
    view.set_can_target(enabled);
    view.set_can_focus(enabled);
}
bool isUserInteractionEnabled(const Gtk::Widget& view) { return view.get_can_target(); }

void setHidden(Gtk::Widget& view, bool hidden) { view.set_visible(!hidden); }
bool isHidden(const Gtk::Widget& view) { return !view.get_visible(); }

void setAccessibilityLabel(Gtk::Widget& view, const std::string& label)
{
    gtk_accessible_update_property(GTK_ACCESSIBLE(view.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, label.c_str(), -1);
}

void setForegroundColor(Gtk::Widget& view, const Color& color)
{
    auto* existing = static_cast<Foreground*>(g_object_get_data(G_OBJECT(view.gobj()), foregroundKey));
    if (existing)
        view.get_style_context()->remove_provider(existing->provider);

    auto* foreground = new Foreground{color, Gtk::CssProvider::create()};
    foreground->provider->load_from_data(fmt::format("* {{ color: {}; }}", color.cssText()));
    // Above the app's own style sheet, so the tint wins over the theme's colours.
    view.get_style_context()->add_provider(foreground->provider,
                                           GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
    g_object_set_data_full(G_OBJECT(view.gobj()), foregroundKey, foreground,
                           [](gpointer data) { delete static_cast<Foreground*>(data); });
}

std::optional<Color> foregroundColor(const Gtk::Widget& view)
{
    auto* foreground = static_cast<Foreground*>(
        g_object_get_data(G_OBJECT(const_cast<GtkWidget*>(view.gobj())), foregroundKey));
    if (!foreground)
        return std::nullopt;
    return foreground->color;
}

void setAttributedText(Gtk::Label& label, const AttributedString& text)
{
    label.set_text(text.text);
    Pango::AttrList attributes;
    if (text.foregroundColor) {
        const Color& c = *text.foregroundColor;
        auto foreground =
            Pango::Attribute::create_attr_foreground(channel16(c.red), channel16(c.green), channel16(c.blue));
        attributes.insert(foreground);
        if (c.alpha < 1.0) {
            auto foregroundAlpha = Pango::Attribute::create_attr_foreground_alpha(channel16(c.alpha));
            attributes.insert(foregroundAlpha);
        }
    }
    label.set_attributes(attributes);
}

void setImage(Gtk::Picture& picture, const platform::Image& image)
{
    if (!image) {
        picture.set_paintable({});
        return;
    }
    auto pixbuf = Glib::wrap(image.pixbuf(), true);
    picture.set_paintable(Gdk::Texture::create_for_pixbuf(pixbuf));
}

void setImageNamed(Gtk::Picture& picture, const std::string& name)
{
    setImage(picture, platform::Image::named(name));
}

bool hasImage(const Gtk::Picture& picture)
{
    return static_cast<bool>(const_cast<Gtk::Picture&>(picture).get_paintable());
}

namespace {
constexpr const char* fontKey = "vantelo-font";
constexpr const char* buttonImageKey = "vantelo-button-image";
// A button picture without a size from its scene: a comfortable tap target.
constexpr int defaultButtonPictureSize = 40;
}  // namespace

void setFont(Gtk::Label& label, const Font& font)
{
    Pango::AttrList attributes;
    auto size = Pango::Attribute::create_attr_size(static_cast<int>(font.pointSize * PANGO_SCALE));
    attributes.insert(size);
    label.set_attributes(attributes);
    g_object_set_data_full(G_OBJECT(label.gobj()), fontKey, new Font(font),
                           [](gpointer data) { delete static_cast<Font*>(data); });
}

std::optional<Font> font(const Gtk::Label& label)
{
    auto* set = static_cast<Font*>(g_object_get_data(G_OBJECT(const_cast<GtkLabel*>(label.gobj())), fontKey));
    if (!set)
        return std::nullopt;
    return *set;
}

void setButtonImage(Gtk::Button& button, const platform::Image& image)
{
    auto* picture = dynamic_cast<Gtk::Image*>(button.get_child());
    if (!picture) {
        picture = Gtk::make_managed<Gtk::Image>();
        picture->set_pixel_size(defaultButtonPictureSize);
        button.set_child(*picture);
    }
    if (image)
        picture->set(Gdk::Texture::create_for_pixbuf(Glib::wrap(image.pixbuf(), true)));
    else
        picture->clear();
    g_object_set_data_full(G_OBJECT(button.gobj()), buttonImageKey, new platform::Image(image),
                           [](gpointer data) { delete static_cast<platform::Image*>(data); });
}

platform::Image buttonImage(const Gtk::Button& button)
{
    auto* set = static_cast<platform::Image*>(
        g_object_get_data(G_OBJECT(const_cast<GtkButton*>(button.gobj())), buttonImageKey));
    return set ? *set : platform::Image();
}

}  // namespace vantelo::ui
