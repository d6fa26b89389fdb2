#include "platform/map/Marker.h"

#include "platform/map/MapView.h"
#include "platform/map/core/PinImage.h"
#include "platform/services/Services.h"

#include <gdk/gdk.h>
#include <gtk/gtk.h>
#include <gtkmm/box.h>

#include <map>
#include <tuple>

namespace vantelo::ui {

namespace {

// The pin as shown, in logical pixels (the picture is drawn at twice that).
constexpr int pinWidth = 30;
constexpr int pinHeight = 40;
// Our pins' own colour, for markers without an icon: a clear blue that reads
// on map tiles in light and dark styles alike.
constexpr Color defaultPinColor{0.21, 0.52, 0.89, 1.0};

const platform::Image& pinPicture()
{
    static const platform::Image picture = platform::Image::named("map pin.png");
    return picture;
}

}  // namespace

platform::Image Marker::defaultMarkerImage() { return markerImageWithColor(defaultPinColor); }

platform::Image Marker::markerImageWithColor(const Color& color)
{
    // One picture per colour, shared by every marker of that colour.
    static std::map<std::tuple<double, double, double>, platform::Image> tinted;
    const auto key = std::make_tuple(color.red, color.green, color.blue);
    auto found = tinted.find(key);
    if (found == tinted.end())
        found = tinted.emplace(key, platform::tintedImage(pinPicture(), color.red, color.green, color.blue)).first;
    return found->second;
}

std::shared_ptr<Marker> Marker::create() { return std::shared_ptr<Marker>(new Marker); }

std::shared_ptr<Marker> Marker::markerWithPosition(const platform::Coordinate& position)
{
    auto marker = create();
    marker->setPosition(position);
    return marker;
}

Marker::Marker()
{
    pin_ = Gtk::make_managed<Gtk::DrawingArea>();
    pin_->set_content_width(pinWidth);
    pin_->set_content_height(pinHeight);

    // The menu button's own button takes the focus and the taps, and takes
    // its name from the menu button. For assistive technology the menu
    // button itself is only what groups that button and its info window: as
    // a second button it would be one that the keyboard never reaches.
    button_ = Glib::wrap(
        GTK_MENU_BUTTON(g_object_new(GTK_TYPE_MENU_BUTTON, "accessible-role", GTK_ACCESSIBLE_ROLE_GROUP, nullptr)));
    button_->set_has_frame(false);
    button_->add_css_class("map-marker");
    // The marker is centred on its coordinate; an empty margin of the pin's
    // height below it brings the pin's tip to the centre, and leaves that
    // margin out of what a tap hits.
    button_->set_margin_bottom(pinHeight);
    button_->set_child(*pin_);
    // The info window opens above the pin, where it hides the least of the
    // map around the place; the menu button places its popover by direction.
    button_->set_direction(Gtk::ArrowType::UP);

    titleLabel_ = Gtk::make_managed<Gtk::Label>();
    titleLabel_->add_css_class("heading");
    snippetLabel_ = Gtk::make_managed<Gtk::Label>();
    for (Gtk::Label* label : {titleLabel_, snippetLabel_}) {
        label->set_xalign(0.0f);
        label->set_wrap(true);
        label->set_wrap_mode(Pango::WrapMode::WORD_CHAR);
        label->set_max_width_chars(32);
    }
    auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 2);
    texts->append(*titleLabel_);
    texts->append(*snippetLabel_);

    infoWindowButton_ = Gtk::make_managed<Gtk::Button>();
    infoWindowButton_->set_has_frame(false);
    infoWindowButton_->add_css_class("map-info-window");
    infoWindowButton_->set_child(*texts);
    infoWindowButton_->signal_clicked().connect(sigc::mem_fun(*this, &Marker::infoWindowTapped));

    infoWindow_.set_child(*infoWindowButton_);

    if (MapServices* services = platform::mapServices())
        mapPin_ = services->makePin(GTK_WIDGET(button_->gobj()));
    else
        unplacedButton_ = platform::GObjectHandle<GtkWidget>::adopt(GTK_WIDGET(g_object_ref_sink(button_->gobj())));
    setIcon({});
    updateTexts();
}

Marker::~Marker()
{
    // The button lets go of the info window before the window goes. (The
    // info window's tap slot ends with this trackable.)
    if (button_->get_popover())
        button_->unset_popover();
}

void Marker::setPosition(const platform::Coordinate& position)
{
    position_ = position;
    if (mapPin_)
        mapPin_->setPosition(position);
}

void Marker::setTitle(std::string title)
{
    title_ = std::move(title);
    updateTexts();
}

void Marker::setSnippet(std::string snippet)
{
    snippet_ = std::move(snippet);
    updateTexts();
}

void Marker::setIcon(const platform::Image& icon)
{
    icon_ = icon;
    const platform::Image shown = icon ? icon : defaultMarkerImage();
    // Drawn scaled from the picture, so that it stays sharp at any screen density.
    pin_->set_draw_func([shown](const Cairo::RefPtr<Cairo::Context>& context, int width, int height) {
        if (!shown)
            return;
        context->scale(static_cast<double>(width) / shown.width(), static_cast<double>(height) / shown.height());
        gdk_cairo_set_source_pixbuf(context->cobj(), shown.pixbuf(), 0, 0);
        context->paint();
    });
}

void Marker::setMap(MapView* map)
{
    if (map == map_)
        return;
    // Held across the move: the old map may hold the last reference.
    auto self = shared_from_this();
    if (map_)
        map_->removeMarker(*this);
    if (map)
        map->placeMarker(self);
}

void Marker::updateTexts()
{
    titleLabel_->set_text(title_);
    titleLabel_->set_visible(!title_.empty());
    snippetLabel_->set_text(snippet_);
    snippetLabel_->set_visible(!snippet_.empty());

    // A marker with nothing to say opens no info window.
    const bool hasInfo = !title_.empty() || !snippet_.empty();
    if (hasInfo && !button_->get_popover())
        button_->set_popover(infoWindow_);
    else if (!hasInfo && button_->get_popover())
        button_->unset_popover();

    const std::string name = title_.empty() ? (snippet_.empty() ? "Map marker" : snippet_) : title_;
    // The inner button, where the keyboard focus lands, is labelled by the
    // menu button: a name of its own would be read after that one.
    gtk_accessible_update_property(GTK_ACCESSIBLE(button_->gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, name.c_str(), -1);
    gtk_accessible_update_property(GTK_ACCESSIBLE(infoWindowButton_->gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                   name.c_str(), GTK_ACCESSIBLE_PROPERTY_DESCRIPTION, snippet_.c_str(), -1);
}

void Marker::infoWindowTapped()
{
    infoWindow_.popdown();
    if (map_)
        map_->infoWindowTapped(shared_from_this());
}

bool Marker::isInfoWindowShown() const { return infoWindow_.get_visible(); }

std::string Marker::infoWindowTitleText() const { return titleLabel_->get_visible() ? titleLabel_->get_text() : ""; }

std::string Marker::infoWindowSnippetText() const
{
    return snippetLabel_->get_visible() ? snippetLabel_->get_text() : "";
}

}  // namespace vantelo::ui
