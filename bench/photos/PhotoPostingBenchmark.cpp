// What a 12-megapixel photo costs a person who posts it or checks in with it,
// next to the floor: writing that picture as PNG with gdk-pixbuf alone.
//
//   xvfb-run -a build/bench/photos/photo-posting-benchmark [RUNS]    (default 3)
//
// One process, real widgets: the event list with the new-event form pushed
// on it, and a check-in screen. The photo comes through the test double of
// the image picker, as a pick from the pictures. Timed, per run:
//  - png-write: gdk_pixbuf_save(..., "png") of the picture into Documents;
//  - post: from the Post tap until the list is back on top, shows the new
//    event's row with its picture, and has painted a frame;
//  - check-in: the check-in action (photo file written and read back,
//    comment appended).
// Photo files and the event store live in a temporary HOME.

#include "core/TemporaryHome.h"
#include "platform/FakeMedia.h"
#include "platform/GtkHarness.h"

#include "events/model/EventStore.h"
#include "events/model/SampleCatalogue.h"
#include "events/screens/AddNewEventController.h"
#include "events/screens/EventCell.h"
#include "events/screens/EventViewController.h"
#include "events/screens/MainStoryboard.h"
#include "events/screens/checkInController.h"
#include "platform/MainQueue.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"

#include <fmt/format.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace vantelo;
using testing::settle;
using Clock = std::chrono::steady_clock;

double millisSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

bool waitUntil(const std::function<bool()>& condition)
{
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (!condition()) {
        if (Clock::now() > deadline)
            return false;
        platform::MainQueue::main().drain();
        g_main_context_iteration(nullptr, TRUE);
    }
    return true;
}

// Waits for the window to paint once more.
void waitForPaint(Gtk::Window& window)
{
    GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(window.gobj()));
    bool painted = false;
    const gulong handler = g_signal_connect_swapped(clock, "after-paint", G_CALLBACK(+[](bool* flag) {
                                                        *flag = true;
                                                    }),
                                                    &painted);
    window.queue_draw();
    waitUntil([&] { return painted; });
    g_signal_handler_disconnect(clock, handler);
}

// A camera-like picture: smooth light over the frame with a little sensor
// noise, so PNG finds about as much to compress as in a real photo.
platform::Image twelveMegapixelPhoto()
{
    constexpr int width = 4000;
    constexpr int height = 3000;
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
    std::mt19937 random(12);
    std::uniform_int_distribution<int> noise(-6, 6);
    for (int y = 0; y < height; ++y) {
        guchar* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = 0; x < width; ++x) {
            const int base[3] = {60 + 150 * x / width, 90 + 120 * y / height, 140 + 60 * (x + y) / (width + height)};
            for (int c = 0; c < 3; ++c)
                row[x * 3 + c] = static_cast<guchar>(std::clamp(base[c] + noise(random), 0, 255));
        }
    }
    return platform::Image::adopt(pixbuf);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const std::string& home = testing::temporaryHome();
    if (!testing::startGtk()) {
        std::fprintf(stderr, "no display: run under xvfb-run\n");
        return 1;
    }

    testing::MediaDoubles media;
    const platform::Image photo = twelveMegapixelPhoto();

    auto storyboard = makeMainStoryboard();
    auto list = std::dynamic_pointer_cast<EventViewController>(storyboard->instantiateViewController(scenes::eventList));
    Gtk::Window window;
    window.set_default_size(1024, 760);
    ui::NavigationController navigation(list);
    window.set_child(navigation.widget());
    navigation.viewWillAppear(false);
    window.present();
    waitUntil([&] { return window.get_mapped(); });
    settle();

    std::vector<double> pngWrite;
    std::vector<double> post;
    std::vector<double> checkIn;
    for (int run = 0; run < runs; ++run) {
        // The floor.
        const std::string floorPath = home + fmt::format("/floor-{}.png", run);
        auto start = Clock::now();
        if (!gdk_pixbuf_save(photo.pixbuf(), floorPath.c_str(), "png", nullptr, nullptr)) {
            std::fprintf(stderr, "gdk-pixbuf could not write %s\n", floorPath.c_str());
            return 1;
        }
        pngWrite.push_back(millisSince(start));

        // Post: the form on top of the list, the photo picked, the fields filled.
        list->performSegueWithIdentifier("toAddNewEvent");
        settle();
        auto* form = dynamic_cast<AddNewEventController*>(navigation.topViewController());
        form->cameraRoll({});
        media.picker->pick(photo);
        const std::string title = fmt::format("Picnic {}", run);
        form->titleText->setText(title);
        form->addressText->setText("Oak Lawn");
        settle();

        start = Clock::now();
        g_signal_emit_by_name(form->PostButton->button().gobj(), "clicked");
        const bool shown = waitUntil([&] {
            if (navigation.topViewController() != list.get())
                return false;
            for (std::int64_t row = 0; row < list->tableView->numberOfRowsInSection(0); ++row) {
                auto* cell = dynamic_cast<EventCell*>(list->tableView->cellForRowAtIndexPath({0, row}));
                if (cell && std::string(cell->eventNameLabel->get_text()) == title)
                    return ui::hasImage(*cell->eventPhotoImage);
            }
            return false;
        });
        waitForPaint(window);
        post.push_back(millisSince(start));
        if (!shown) {
            std::fprintf(stderr, "the list never showed the new event\n");
            return 1;
        }
        settle();

        // Check-in at the posted event, with the same photo shown.
        currentEvent() = eventList().back();
        auto screen = std::dynamic_pointer_cast<checkInController>(storyboard->instantiateViewController(scenes::checkIn));
        screen->loadViewIfNeeded();
        screen->imageView->setImage(photo);
        screen->commentField->setText(fmt::format("Sunny {}", run));
        start = Clock::now();
        screen->checkIn({});
        checkIn.push_back(millisSince(start));
    }

    std::printf("12-megapixel photo (4000x3000 RGB), %d runs, median (min-max) ms\n", runs);
    auto report = [](const char* what, const std::vector<double>& values) {
        std::printf("  %-44s %8.0f  (%.0f-%.0f)\n", what, median(values), *std::min_element(values.begin(), values.end()),
                    *std::max_element(values.begin(), values.end()));
    };
    report("PNG write with gdk-pixbuf alone", pngWrite);
    report("Post tap to the list showing the new event", post);
    report("Check-in (checkIn: action)", checkIn);
    window.unset_child();
    return 0;
}
