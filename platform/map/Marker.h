#pragma once

#include "platform/Coordinate.h"
#include "platform/GObjectHandle.h"
#include "platform/Image.h"
#include "platform/map/MapEngine.h"
#include "platform/ui/View.h"

#include <gtkmm/button.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/label.h>
#include <gtkmm/menubutton.h>
#include <gtkmm/popover.h>
#include <sigc++/trackable.h>

#include <memory>
#include <string>
#include <typeinfo>

namespace vantelo::ui {

class MapView;

// A pin on a map. Tapping it opens its info window with the title and the
// snippet (a "\n" starts a new line); tapping the info window tells the
// map's delegate. It takes the keyboard focus like a button and carries its
// title as its accessible name.
class Marker : public std::enable_shared_from_this<Marker>, public sigc::trackable {
public:
    static std::shared_ptr<Marker> create();
    static std::shared_ptr<Marker> markerWithPosition(const platform::Coordinate& position);
    ~Marker();
    Marker(const Marker&) = delete;
    Marker& operator=(const Marker&) = delete;

    const platform::Coordinate& position() const { return position_; }
    void setPosition(const platform::Coordinate& position);
    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    const std::string& snippet() const { return snippet_; }
    void setSnippet(std::string snippet);

    // Our pin picture, in its own colour, and tinted with another.
    static platform::Image defaultMarkerImage();
    static platform::Image markerImageWithColor(const Color& color);
    // An empty image brings back the default pin.
    void setIcon(const platform::Image& icon);
    const platform::Image& icon() const { return icon_; }

    // Any object the marker keeps alive and gives back: the same object, or
    // nothing when none was set.
    template <class T>
    void setUserData(std::shared_ptr<T> object)
    {
        userDataType_ = object ? &typeid(T) : nullptr;
        userData_ = std::move(object);
    }
    const std::shared_ptr<void>& userData() const { return userData_; }
    // The object when it was set with type T, else nothing.
    template <class T>
    std::shared_ptr<T> userDataAs() const
    {
        if (!userData_ || !userDataType_ || *userDataType_ != typeid(T))
            return nullptr;
        return std::static_pointer_cast<T>(userData_);
    }

    // Places the marker on a map, which keeps it until it is cleared or the
    // marker is placed elsewhere; nullptr takes it off its map.
    void setMap(MapView* map);
    MapView* map() const { return map_; }

    // For tests: what a finger taps and what the info window shows.
    Gtk::MenuButton& button() { return *button_; }
    Gtk::Button& infoWindowButton() { return *infoWindowButton_; }
    bool isInfoWindowShown() const;
    std::string infoWindowTitleText() const;
    std::string infoWindowSnippetText() const;

private:
    friend class MapView;
    Marker();

    void infoWindowTapped();
    void updateTexts();
    void closeInfoWindow() { infoWindow_.popdown(); }

    platform::Coordinate position_;
    std::string title_;
    std::string snippet_;
    platform::Image icon_;
    std::shared_ptr<void> userData_;
    const std::type_info* userDataType_ = nullptr;
    MapView* map_ = nullptr;

    // What shows the button on a map; without the services module nothing
    // does, and the marker holds its button itself.
    std::unique_ptr<MapPin> mapPin_;
    platform::GObjectHandle<GtkWidget> unplacedButton_;
    Gtk::MenuButton* button_ = nullptr;
    Gtk::DrawingArea* pin_ = nullptr;
    // Ours rather than the button's: a marker with nothing to say has none set.
    Gtk::Popover infoWindow_;
    Gtk::Button* infoWindowButton_ = nullptr;
    Gtk::Label* titleLabel_ = nullptr;
    Gtk::Label* snippetLabel_ = nullptr;
};

}  // namespace vantelo::ui
