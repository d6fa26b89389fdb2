// What the details screen costs in memory with twenty large photos in its
// comments, against the same screen whose twenty comments have none, in one
// process:
//
//   details-memory [--megapixels N]      (default 12: 4000 x 3000 photos)
//
// It writes one JPEG and one PNG camera-sized photo into a temporary folder
// and copies each under ten names, so that the twenty comments name twenty
// files (as twenty check-ins would). Each screen is opened in a phone-sized
// window, scrolled from top to bottom a page at a time with a painted frame
// at each step (so that every row has been shown), and measured there; then
// it is closed before the next. It prints "name value" lines: resident memory
// before, with and after each screen, and the process's peak. Run it through
// measure.sh (Xvfb, the screen tests' environment).

#include "platform/GtkHarness.h"

#include "events/model/Event.h"
#include "events/screens/EventDetailViewController.h"
#include "events/screens/MainStoryboard.h"
#include "platform/MainQueue.h"
#include "platform/ui/NavigationController.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib/gstdio.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/window.h>
#include <malloc.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vantelo;
using testing::settle;

constexpr int photoCount = 20;

long statusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t length = std::strlen(field);
    while (std::getline(status, line))
        if (line.compare(0, length, field) == 0)
            return std::strtol(line.c_str() + length, nullptr, 10);
    return 0;
}

// Resident memory once freed heap pages have gone back to the system.
long residentKiB()
{
    malloc_trim(0);
    return statusKiB("VmRSS:");
}

// Settles, then waits for the window's next painted frame.
bool waitForPaint(Gtk::Window& window)
{
    settle();
    GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(window.gobj()));
    if (!clock)
        return false;
    bool painted = false;
    const gulong handler = g_signal_connect_swapped(clock, "after-paint", G_CALLBACK(+[](bool* flag) { *flag = true; }),
                                                    &painted);
    gtk_widget_queue_draw(GTK_WIDGET(window.gobj()));
    gdk_frame_clock_request_phase(clock, GDK_FRAME_CLOCK_PHASE_PAINT);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!painted && std::chrono::steady_clock::now() < deadline) {
        settle();
        g_usleep(1000);
    }
    g_signal_handler_disconnect(clock, handler);
    settle();
    return painted;
}

// A smooth colour field: the decoder's work and memory do not depend on it.
GdkPixbuf* cameraSizedPicture(int width, int height)
{
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
    for (int y = 0; y < height; ++y) {
        guchar* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = 0; x < width; ++x) {
            row[3 * x] = static_cast<guchar>(x * 255 / width);
            row[3 * x + 1] = static_cast<guchar>(y * 255 / height);
            row[3 * x + 2] = static_cast<guchar>((x + y) & 0xff);
        }
    }
    return pixbuf;
}

std::string copyFile(const std::string& from, const std::string& to)
{
    gchar* contents = nullptr;
    gsize length = 0;
    if (!g_file_get_contents(from.c_str(), &contents, &length, nullptr) ||
        !g_file_set_contents(to.c_str(), contents, static_cast<gssize>(length), nullptr)) {
        std::fprintf(stderr, "details-memory: cannot copy %s to %s\n", from.c_str(), to.c_str());
        std::exit(1);
    }
    g_free(contents);
    return to;
}

// Twenty photo files: ten copies of a JPEG and ten of a PNG.
std::vector<std::string> writePhotos(const std::string& folder, int megapixels)
{
    const int width = static_cast<int>(std::lround(std::sqrt(megapixels * 1.0e6 * 4.0 / 3.0)));
    const int height = width * 3 / 4;
    GdkPixbuf* picture = cameraSizedPicture(width, height);
    const std::string jpeg = folder + "/camera.jpg";
    const std::string png = folder + "/camera.png";
    GError* error = nullptr;
    if (!gdk_pixbuf_save(picture, jpeg.c_str(), "jpeg", &error, "quality", "90", nullptr) ||
        !gdk_pixbuf_save(picture, png.c_str(), "png", &error, "compression", "1", nullptr)) {
        std::fprintf(stderr, "details-memory: cannot write the photos: %s\n", error ? error->message : "?");
        std::exit(1);
    }
    g_object_unref(picture);
    std::printf("photo_size %dx%d\n", width, height);

    std::vector<std::string> paths;
    for (int i = 0; i < photoCount; ++i) {
        const std::string& source = i % 2 ? png : jpeg;
        paths.push_back(copyFile(source, folder + "/checkin" + std::to_string(i) + (i % 2 ? ".png" : ".jpg")));
    }
    g_remove(jpeg.c_str());
    g_remove(png.c_str());
    return paths;
}

EventRef eventWithComments(const std::vector<std::string>& photos)
{
    EventRef event = makeEvent();
    event->title = "Foodtrucks";
    event->address = "Pellam Engineering Center, 475 Via Corlesa, Brisdale, CA 00000";
    event->description = "The food trucks are back!";
    for (int i = 0; i < photoCount; ++i) {
        CommentRef entry = makeComment();
        entry->text = "Check-in " + std::to_string(i + 1);
        entry->photo = photos.empty() ? std::string() : photos[static_cast<std::size_t>(i)];
        event->comments.push_back(std::move(entry));
    }
    return event;
}

// Opens the screen for the event in a phone-sized window, shows every row
// once, prints the memory with the screen open, and closes it.
void measureScreen(ui::Storyboard& storyboard, const EventRef& event, const std::string& name)
{
    const long before = residentKiB();
    {
        auto details = std::dynamic_pointer_cast<EventDetailViewController>(
            storyboard.instantiateViewController(scenes::eventDetail));
        details->setDetailEvent(event);
        Gtk::Window window;
        window.set_default_size(360, 740);
        auto navigation = std::make_unique<ui::NavigationController>(details);
        window.set_child(navigation->widget());
        navigation->viewWillAppear(false);
        window.present();
        if (!waitForPaint(window)) {
            std::fprintf(stderr, "details-memory: no frame painted\n");
            std::exit(1);
        }

        // GTK's own scroller type: the page's scroller is the layer's subclass of it.
        GtkWidget* page =
            gtk_widget_get_ancestor(GTK_WIDGET(details->eventDescriptionLabel->gobj()), GTK_TYPE_SCROLLED_WINDOW);
        auto adjustment = Glib::wrap(gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(page)), true);
        for (int step = 0; step < 200 && adjustment->get_value() + adjustment->get_page_size() < adjustment->get_upper();
             ++step) {
            adjustment->set_value(adjustment->get_value() + adjustment->get_page_size());
            waitForPaint(window);
        }
        const long shown = residentKiB();
        std::printf("%s_rows %lld\n", name.c_str(), static_cast<long long>(details->tableView->numberOfRowsInSection(0)));
        std::printf("%s_rss_before_kib %ld\n", name.c_str(), before);
        std::printf("%s_rss_open_kib %ld\n", name.c_str(), shown);
        std::printf("%s_screen_kib %ld\n", name.c_str(), shown - before);

        window.unset_child();
        navigation.reset();
        window.destroy();
        settle();
    }
    settle();
    std::printf("%s_rss_after_close_kib %ld\n", name.c_str(), residentKiB());
}

}  // namespace

int main(int argc, char** argv)
{
    int megapixels = 12;
    for (int i = 1; i + 1 < argc; i += 2)
        if (std::strcmp(argv[i], "--megapixels") == 0)
            megapixels = std::max(1, std::atoi(argv[i + 1]));

    if (!testing::startGtk()) {
        std::fprintf(stderr, "details-memory: no display (run it through measure.sh)\n");
        return 1;
    }

    std::unique_ptr<char, decltype(&g_free)> folder(g_dir_make_tmp("vantelo-details-memory-XXXXXX", nullptr), g_free);
    if (!folder) {
        std::fprintf(stderr, "details-memory: no temporary folder\n");
        return 1;
    }
    const std::vector<std::string> photos = writePhotos(folder.get(), megapixels);

    auto storyboard = makeMainStoryboard();
    // A first screen that is not measured: GTK, the theme and the bundle's
    // scene files settle into memory, so both measured screens start alike.
    measureScreen(*storyboard, eventWithComments({}), "warmup");
    measureScreen(*storyboard, eventWithComments({}), "none");
    measureScreen(*storyboard, eventWithComments(photos), "photos");
    std::printf("peak_rss_kib %ld\n", statusKiB("VmHWM:"));

    for (const std::string& path : photos)
        g_remove(path.c_str());
    g_rmdir(folder.get());
    return 0;
}
