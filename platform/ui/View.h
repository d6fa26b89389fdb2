#pragma once

#include "platform/Image.h"

#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/picture.h>
#include <gtkmm/widget.h>

#include <optional>
#include <string>

namespace vantelo::ui {

// A colour with channels from 0 to 1.
struct Color {
    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;
    double alpha = 1.0;

    static constexpr Color whiteColor() { return {1.0, 1.0, 1.0, 1.0}; }
    static constexpr Color blackColor() { return {0.0, 0.0, 0.0, 1.0}; }
    static constexpr Color lightGrayColor() { return {2.0 / 3.0, 2.0 / 3.0, 2.0 / 3.0, 1.0}; }
    static constexpr Color redColor() { return {1.0, 0.0, 0.0, 1.0}; }
    static constexpr Color yellowColor() { return {1.0, 1.0, 0.0, 1.0}; }

    // rgba(...) for style sheets.
    std::string cssText() const;
    friend bool operator==(const Color&, const Color&) = default;
};

// Text with the one attribute the screens use: a foreground colour.
struct AttributedString {
    std::string text;
    std::optional<Color> foregroundColor;
};

// The view properties that the screens set, in GTK terms: alpha is the
// opacity; user interaction is whether the view takes pointer, touch and
// keyboard input (without looking insensitive: assistive technology hears
// that the view and everything in it is disabled and not focusable); hidden
// is not visible.
void setAlpha(Gtk::Widget& view, double alpha);
double alpha(const Gtk::Widget& view);
void setUserInteractionEnabled(Gtk::Widget& view, bool enabled);
bool isUserInteractionEnabled(const Gtk::Widget& view);
void setHidden(Gtk::Widget& view, bool hidden);
bool isHidden(const Gtk::Widget& view);

// The view's name for assistive technology (the accessible label).
void setAccessibilityLabel(Gtk::Widget& view, const std::string& label);

// The colour of a view's text and symbolic icons (a tint), applied through a
// style provider of the view's own. Read back with foregroundColor().
void setForegroundColor(Gtk::Widget& view, const Color& color);
std::optional<Color> foregroundColor(const Gtk::Widget& view);

// A label's text with its attributes; plain text when there are none.
void setAttributedText(Gtk::Label& label, const AttributedString& text);

// Shows the image in the picture; an empty image clears it.
void setImage(Gtk::Picture& picture, const platform::Image& image);
// The image under a bundle name or a file path, as platform::Image::named
// finds it, decoded once for the size the picture asks for (its size request
// at the screen's scale) and shared with every picture that shows it.
void setImageNamed(Gtk::Picture& picture, const std::string& name);
bool hasImage(const Gtk::Picture& picture);

// The system's font at a size in points. Sizes in points grow with the
// user's text size (Large Text), as the platform's do.
struct Font {
    double pointSize = 0.0;

    static constexpr Font systemFontOfSize(double points) { return {points}; }
    friend bool operator==(const Font&, const Font&) = default;
};
void setFont(Gtk::Label& label, const Font& font);
// The font set with setFont, if any.
std::optional<Font> font(const Gtk::Label& label);

// The picture that a button shows (its image for the normal state), in
// place of the button's content; an empty image leaves the button with no
// picture. A GtkImage child of the button's own, as a scene gives it, keeps
// its pixel size. Read back with buttonImage().
void setButtonImage(Gtk::Button& button, const platform::Image& image);
platform::Image buttonImage(const Gtk::Button& button);

}  // namespace vantelo::ui
