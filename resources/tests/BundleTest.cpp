// Every picture the app shows by name must be in the bundle, decodable, and in
// the format its name promises; the app icon must be where the icon theme
// looks for it; the style sheet must parse, since GTK only warns about a bad
// rule and drops it.
#include "events/model/SampleCatalogue.h"
#include "platform/Image.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using vantelo::platform::bundleImagePath;
using vantelo::platform::Image;

std::set<std::string> catalogueImageNames()
{
    vantelo::SampleEvents events;
    for (auto& event : events)
        event = vantelo::makeEvent();
    vantelo::fillSampleCatalogue(events);

    std::set<std::string> names;
    for (const auto& event : events) {
        names.insert(event->photolink);
        for (const auto& c : event->comments)
            names.insert(c->photo);
    }
    return names;
}

// The format gdk-pixbuf finds in the bytes, whatever the name says.
std::string decodedFormat(GBytes* bytes)
{
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    gsize size = 0;
    auto data = static_cast<const guchar*>(g_bytes_get_data(bytes, &size));
    std::string format;
    if (gdk_pixbuf_loader_write(loader, data, size, nullptr) && gdk_pixbuf_loader_close(loader, nullptr)) {
        if (GdkPixbufFormat* f = gdk_pixbuf_loader_get_format(loader)) {
            gchar* name = gdk_pixbuf_format_get_name(f);
            format = name;
            g_free(name);
        }
    } else {
        gdk_pixbuf_loader_close(loader, nullptr);
    }
    g_object_unref(loader);
    return format;
}

TEST(Bundle, holdsEveryPictureShownByName)
{
    std::set<std::string> names = catalogueImageNames();
    // The check-in placeholder and the picture of an event posted without one.
    names.insert("image placeholder.png");
    names.insert("question_mark.png");
    ASSERT_EQ(names.size(), 25u);

    for (const auto& name : names) {
        SCOPED_TRACE(name);
        GBytes* bytes = g_resources_lookup_data(bundleImagePath(name).c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
        ASSERT_NE(bytes, nullptr);
        const std::string expected = name.ends_with(".png") ? "png" : "jpeg";
        EXPECT_EQ(decodedFormat(bytes), expected);
        EXPECT_LT(g_bytes_get_size(bytes), 25u * 1024u) << "keep the bundle small";
        g_bytes_unref(bytes);

        Image image = Image::named(name);
        ASSERT_TRUE(image);
        EXPECT_GE(image.width(), 160);
        EXPECT_GE(image.height(), 100);
    }
}

// The map's pin, drawn at twice its shown size (30 by 40): markers stand on
// its tip, the middle of the bottom edge, so the tip must be drawn there and
// the top corners must be clear.
TEST(Bundle, holdsTheMapPinWithItsTipAtTheBottomMiddle)
{
    Image pin = Image::named("map pin.png");
    ASSERT_TRUE(pin);
    EXPECT_EQ(pin.width(), 60);
    EXPECT_EQ(pin.height(), 80);
    GdkPixbuf* pixels = pin.pixbuf();
    ASSERT_TRUE(gdk_pixbuf_get_has_alpha(pixels));
    auto alphaAt = [&](int x, int y) {
        return gdk_pixbuf_get_pixels(pixels)[y * gdk_pixbuf_get_rowstride(pixels) + x * 4 + 3];
    };
    EXPECT_GT(alphaAt(30, 76), 128);  // the tip
    EXPECT_EQ(alphaAt(2, 76), 0);
    EXPECT_EQ(alphaAt(57, 76), 0);
    EXPECT_EQ(alphaAt(0, 0), 0);
    EXPECT_EQ(alphaAt(59, 0), 0);
}

// The directions screen's travel-mode icons, under the names it asks for:
// square pictures with a clear background, drawn at twice their shown size.
TEST(Bundle, holdsTheEightTravelModeIcons)
{
    for (const char* colour : {"blue", "orange"}) {
        for (const char* mode : {"walk icon", "bike icon", "rounded trolley", "car icon"}) {
            const std::string name = std::string(colour) + " " + mode + ".png";
            SCOPED_TRACE(name);
            GBytes* bytes =
                g_resources_lookup_data(bundleImagePath(name).c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
            ASSERT_NE(bytes, nullptr);
            EXPECT_EQ(decodedFormat(bytes), "png");
            g_bytes_unref(bytes);
            Image icon = Image::named(name);
            ASSERT_TRUE(icon);
            EXPECT_EQ(icon.width(), 80);
            EXPECT_EQ(icon.height(), 80);
            EXPECT_TRUE(gdk_pixbuf_get_has_alpha(icon.pixbuf()));
        }
    }
}

TEST(Bundle, holdsTheAppIconWhereTheIconThemeLooks)
{
    for (const char* path : {VANTELO_RESOURCE_PREFIX "/icons/scalable/apps/" VANTELO_APP_ID ".svg",
                             VANTELO_RESOURCE_PREFIX "/icons/symbolic/apps/" VANTELO_APP_ID "-symbolic.svg"}) {
        SCOPED_TRACE(path);
        GError* error = nullptr;
        GdkPixbuf* icon = gdk_pixbuf_new_from_resource_at_scale(path, 64, 64, TRUE, &error);
        ASSERT_NE(icon, nullptr) << (error ? error->message : "");
        EXPECT_EQ(gdk_pixbuf_get_width(icon), 64);
        g_object_unref(icon);
    }
}

TEST(Bundle, styleSheetParsesCleanly)
{
    GtkCssProvider* provider = gtk_css_provider_new();
    std::vector<std::string> errors;
    g_signal_connect(provider, "parsing-error",
                     G_CALLBACK(+[](GtkCssProvider*, GtkCssSection* section, const GError* error, gpointer data) {
                         gchar* where = gtk_css_section_to_string(section);
                         static_cast<std::vector<std::string>*>(data)->push_back(std::string(where) + ": " + error->message);
                         g_free(where);
                     }),
                     &errors);
    gtk_css_provider_load_from_resource(provider, VANTELO_RESOURCE_PREFIX "/style.css");
    g_object_unref(provider);
    for (const auto& e : errors)
        ADD_FAILURE() << e;
}

}  // namespace
