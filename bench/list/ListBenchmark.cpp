// The event list with a large store, against its floor: a bare GtkListView
// that shows the same rows' texts over the same events. One process measures
// one variant at one store size (peak memory is the process's):
//
//   list-benchmark --variant app|floor --events N [--repeats R]
//
// and prints one line per figure, "name milliseconds" (medians over the
// repeats), and "peak_rss_kib N". Each action is timed from the tap (or the
// call) to the end of the next painted frame that shows its result; the
// filter and sort that the action runs are timed as well (as the tap runs
// them, and for the first load on their own), so that the list's share can be
// told apart. Run it through measure.sh.

#include "platform/GtkHarness.h"

#include "events/model/EventFilter.h"
#include "events/model/EventStore.h"
#include "events/model/NumberText.h"
#include "events/model/TimeHelpers.h"
#include "events/screens/EventViewController.h"
#include "events/screens/MainStoryboard.h"
#include "platform/MainQueue.h"
#include "platform/ui/NavigationController.h"

#include <adwaita.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace vantelo;
using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0.0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

// A campus term's calendar: titles, times, categories, distances, people and
// addresses varied over the eight sample pictures.
std::vector<EventRef> generatedEvents(std::size_t count)
{
    static constexpr std::array<const char*, 8> pictures = {
        "foodtrucks.jpg", "concert.jpg", "flashmob.jpg", "teaceremony.jpg",
        "fireworks.jpg", "art.jpg", "freehugs.jpg", "swingdance.jpg"};
    static constexpr std::array<const char*, 8> names = {
        "Food Trucks", "Open Air Concert", "Flashmob", "Tea Ceremony",
        "Fireworks on the Hill", "Art Tour", "Free Hugs", "Swing Dancing Night"};
    static constexpr std::array<const char*, 6> places = {
        "Pellam Engineering Center, 475 Via Corlesa, Brisdale, CA 00000",
        "Wendle Amphitheatre, Brisdale, CA 00000",
        "519 Tamrel Mall, Brisdale, CA 00000",
        "439 Sorvine Dr, Brisdale, CA 00000",
        "328 Quessel Dr, Brisdale, CA 00000",
        "589 Governor's Ave, Brisdale, CA 00000"};

    // Every five-minute time of day, made once: building a date is the slow part.
    std::vector<Date> slots;
    for (int slot = 0; slot < 24 * 12; ++slot)
        slots.push_back(makeTime(slot / 12, (slot % 12) * 5));

    std::mt19937 random(20240611);
    std::discrete_distribution<int> type({9, 12, 8, 20, 18, 15, 4});
    std::uniform_int_distribution<int> startSlot(8 * 12, 22 * 12);
    std::uniform_int_distribution<int> length(6, 36);
    std::gamma_distribution<double> distance(2.0, 1.6);
    std::uniform_int_distribution<int> people(0, 400);

    std::vector<EventRef> events;
    events.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        EventRef event = makeEvent();
        event->title = std::string(names[i % names.size()]) + " " + std::to_string(i / names.size() + 1);
        const int start = startSlot(random);
        event->startTime = slots[static_cast<std::size_t>(start)];
        event->endTime = slots[static_cast<std::size_t>(std::min(start + length(random), 24 * 12 - 1))];
        event->distance = std::round(distance(random) * 10.0) / 10.0;
        event->type = std::string(categories[static_cast<std::size_t>(type(random))]);
        event->people = people(random);
        event->address = places[(i * 7) % places.size()];
        event->photolink = pictures[i % pictures.size()];
        event->index = static_cast<std::int64_t>(i);
        events.push_back(std::move(event));
    }
    return events;
}

EventFilterValues defaultFilter()
{
    return {makeTime(0, 0), makeTime(23, 59), 10.0, std::vector<bool>(categories.size(), true)};
}

long peakResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

// Waits for the end of the first frame painted once `shown` holds; the frame
// clock keeps being asked for frames until then.
class PaintWatch {
public:
    explicit PaintWatch(Gtk::Window& window) : window_(window) {}

    double until(Clock::time_point start, const std::function<bool()>& shown)
    {
        shown_ = &shown;
        painted_ = false;
        GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(window_.gobj()));
        gulong handler = 0;
        gulong realizeHandler = 0;
        if (clock) {
            handler = g_signal_connect(clock, "after-paint", G_CALLBACK(afterPaint), this);
            gdk_frame_clock_request_phase(clock, GDK_FRAME_CLOCK_PHASE_PAINT);
        } else {
            // Not shown yet: watch from the moment the window has a frame
            // clock, before its first frame.
            realizeHandler = g_signal_connect_swapped(window_.gobj(), "realize", G_CALLBACK(+[](PaintWatch* self) {
                                                          GdkFrameClock* realized = gtk_widget_get_frame_clock(
                                                              GTK_WIDGET(self->window_.gobj()));
                                                          self->lateHandler_ = g_signal_connect(
                                                              realized, "after-paint", G_CALLBACK(afterPaint), self);
                                                      }),
                                                      this);
        }
        const auto deadline = Clock::now() + std::chrono::seconds(120);
        while (!painted_ && Clock::now() < deadline)
            g_main_context_iteration(nullptr, TRUE);
        const double elapsed = std::chrono::duration<double, std::milli>(paintedAt_ - start).count();
        clock = gtk_widget_get_frame_clock(GTK_WIDGET(window_.gobj()));
        if (handler)
            g_signal_handler_disconnect(clock, handler);
        if (realizeHandler)
            g_signal_handler_disconnect(window_.gobj(), realizeHandler);
        if (lateHandler_)
            g_signal_handler_disconnect(clock, std::exchange(lateHandler_, 0));
        if (!painted_) {
            std::cerr << "list-benchmark: no frame showed the result\n";
            std::exit(1);
        }
        return elapsed;
    }

    // Lets the work and frames that follow an action run out (150 ms without
    // a painted frame), so that the next action starts from a quiet screen.
    void calm()
    {
        GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(window_.gobj()));
        auto lastPaint = Clock::now();
        const gulong handler = g_signal_connect_swapped(
            clock, "after-paint", G_CALLBACK(+[](Clock::time_point* at) { *at = Clock::now(); }), &lastPaint);
        const auto giveUp = Clock::now() + std::chrono::seconds(10);
        while (Clock::now() - lastPaint < std::chrono::milliseconds(150) && Clock::now() < giveUp) {
            while (g_main_context_pending(nullptr))
                g_main_context_iteration(nullptr, FALSE);
            g_usleep(2000);
        }
        g_signal_handler_disconnect(clock, handler);
    }

private:
    static void afterPaint(GdkFrameClock* clock, PaintWatch* self)
    {
        if (self->painted_)
            return;
        if (!(*self->shown_)()) {
            gdk_frame_clock_request_phase(clock, GDK_FRAME_CLOCK_PHASE_PAINT);
            return;
        }
        self->painted_ = true;
        self->paintedAt_ = Clock::now();
    }

    Gtk::Window& window_;
    gulong lateHandler_ = 0;
    const std::function<bool()>* shown_ = nullptr;
    bool painted_ = false;
    Clock::time_point paintedAt_;
};

// Every action changes the order of the rows in view: round r rebuilds the
// list in one order and then re-sorts it in another, each different from the
// order before it (0 start time, 1 distance, 2 type).
std::int64_t rebuildOrder(int round) { return (2 + round) % 3; }
std::int64_t resortOrder(int round) { return (1 + round) % 3; }

struct Figures {
    std::vector<double> firstFrame, reload, done, scroll;
    // The part of the tap that runs before control returns to the main loop:
    // the filter and the sort (the list's reload is posted, or comes after).
    std::vector<double> reloadSort, doneSort;
};

void scrollOnePage(Gtk::Widget& scrollable)
{
    GtkAdjustment* adjustment = gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(scrollable.gobj()));
    const double page = gtk_adjustment_get_page_size(adjustment);
    double next = gtk_adjustment_get_value(adjustment) + page;
    if (next + page > gtk_adjustment_get_upper(adjustment))
        next = 0.0;  // back to the top, a long jump as well
    gtk_adjustment_set_value(adjustment, next);
}

// The app's list screen, as the app shows it: the storyboard's scene in a
// navigation controller in a window.
Figures measureApp(int repeats)
{
    Figures figures;
    Gtk::Window window;
    window.set_default_size(420, 760);
    PaintWatch watch(window);
    auto queueIdle = [] { return platform::MainQueue::main().pending() == 0; };

    const auto start = Clock::now();
    auto storyboard = makeMainStoryboard();
    auto list = std::dynamic_pointer_cast<EventViewController>(
        storyboard->instantiateViewController(storyboard->initialScene()));
    ui::NavigationController navigation(list);
    window.set_child(navigation.widget());
    navigation.viewWillAppear(false);
    // As the app's window does: shown once the screen's posted reload has run.
    platform::dispatchMainAsync([&window] { window.present(); });
    figures.firstFrame.push_back(
        watch.until(start, [&] { return queueIdle() && list->tableView->numberOfRowsInSection(0) > 0; }));
    watch.calm();

    for (int round = 0; round < repeats; ++round) {
        // The order chosen earlier in the picker, applied by the rebuild.
        list->nextSort = rebuildOrder(round);
        auto tapped = Clock::now();
        list->reloadEventList();
        figures.reloadSort.push_back(millisecondsSince(tapped));
        figures.reload.push_back(watch.until(tapped, queueIdle));
        watch.calm();

        g_signal_emit_by_name(list->sortButton->button().gobj(), "clicked");
        list->nextSort = resortOrder(round);  // the picker's choice
        watch.calm();
        tapped = Clock::now();
        g_signal_emit_by_name(list->doneSortButton->gobj(), "clicked");
        figures.doneSort.push_back(millisecondsSince(tapped));
        figures.done.push_back(watch.until(tapped, queueIdle));
        watch.calm();

        tapped = Clock::now();
        scrollOnePage(list->tableView->listView());
        figures.scroll.push_back(watch.until(tapped, queueIdle));
        watch.calm();
    }
    window.unset_child();
    return figures;
}

// The floor: a GtkListView over a model that is a row count, each row a box
// of four wrapping labels with the same texts (title, time span, distance,
// category and people, address), in a scrolled window under a header bar.
struct Floor {
    GObject* model = nullptr;
    std::vector<EventRef> shown;
};

struct FloorModel {
    GObject parent;
    guint count;
    std::vector<GObject*>* items;
};
struct FloorModelClass {
    GObjectClass parentClass;
};

GType floorModelType()
{
    static const GType type = [] {
        const GTypeInfo info{sizeof(FloorModelClass), nullptr, nullptr, nullptr, nullptr, nullptr,
                             sizeof(FloorModel), 0, nullptr, nullptr};
        const GType registered = g_type_register_static(G_TYPE_OBJECT, "FloorModel", &info, GTypeFlags{});
        const GInterfaceInfo listModel{
            [](gpointer iface, gpointer) {
                auto* model = static_cast<GListModelInterface*>(iface);
                model->get_item_type = [](GListModel*) { return G_TYPE_OBJECT; };
                model->get_n_items = [](GListModel* self) { return reinterpret_cast<FloorModel*>(self)->count; };
                // One object per position for as long as the list runs: GTK
                // keeps its row widgets through a reload and only refills them.
                model->get_item = [](GListModel* self, guint position) -> gpointer {
                    auto* floor = reinterpret_cast<FloorModel*>(self);
                    if (position >= floor->count)
                        return nullptr;
                    if (floor->items->size() <= position)
                        floor->items->resize(position + 1, nullptr);
                    GObject*& item = (*floor->items)[position];
                    if (!item)
                        item = G_OBJECT(g_object_new(G_TYPE_OBJECT, nullptr));
                    return g_object_ref(item);
                };
            },
            nullptr, nullptr};
        g_type_add_interface_static(registered, G_TYPE_LIST_MODEL, &listModel);
        return registered;
    }();
    return type;
}

void floorSetup(GtkSignalListItemFactory*, GtkListItem* item, gpointer)
{
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
    gtk_widget_set_margin_top(box, 10);
    gtk_widget_set_margin_bottom(box, 10);
    gtk_widget_set_margin_start(box, 12);
    gtk_widget_set_margin_end(box, 12);
    for (int i = 0; i < 4; ++i) {
        GtkWidget* label = gtk_label_new(nullptr);
        gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
        gtk_label_set_wrap(GTK_LABEL(label), TRUE);
        gtk_label_set_wrap_mode(GTK_LABEL(label), PANGO_WRAP_WORD_CHAR);
        gtk_box_append(GTK_BOX(box), label);
    }
    gtk_list_item_set_child(item, box);
}

void floorBind(GtkSignalListItemFactory*, GtkListItem* item, gpointer data)
{
    const auto* floor = static_cast<const Floor*>(data);
    const guint position = gtk_list_item_get_position(item);
    if (position >= floor->shown.size())
        return;
    const Event& event = *floor->shown[position];
    const std::string texts[4] = {
        event.title,
        formatTime(*event.startTime) + " to " + formatTime(*event.endTime),
        decimalText(event.distance) + " mi   " + event.type + "   People: " + std::to_string(event.people),
        event.address};
    GtkWidget* label = gtk_widget_get_first_child(gtk_list_item_get_child(item));
    for (const std::string& text : texts) {
        gtk_label_set_text(GTK_LABEL(label), text.c_str());
        label = gtk_widget_get_next_sibling(label);
    }
}

void reloadFloor(Floor& floor)
{
    auto* model = reinterpret_cast<FloorModel*>(floor.model);
    const guint before = model->count;
    model->count = static_cast<guint>(floor.shown.size());
    g_list_model_items_changed(G_LIST_MODEL(floor.model), 0, before, model->count);
}

Figures measureFloor(int repeats)
{
    Figures figures;
    Gtk::Window window;
    window.set_default_size(420, 760);
    PaintWatch watch(window);
    auto always = [] { return true; };
    const EventFilterValues filter = defaultFilter();

    const auto start = Clock::now();
    Floor floor;
    floor.shown = filterEvents(eventList(), filter);
    sortEvents(floor.shown, startTimeOrder);
    floor.model = G_OBJECT(g_object_new(floorModelType(), nullptr));
    reinterpret_cast<FloorModel*>(floor.model)->items = new std::vector<GObject*>();
    reinterpret_cast<FloorModel*>(floor.model)->count = static_cast<guint>(floor.shown.size());
    GtkListItemFactory* factory = gtk_signal_list_item_factory_new();
    g_signal_connect(factory, "setup", G_CALLBACK(floorSetup), nullptr);
    g_signal_connect(factory, "bind", G_CALLBACK(floorBind), &floor);
    GtkWidget* listView =
        gtk_list_view_new(GTK_SELECTION_MODEL(gtk_no_selection_new(G_LIST_MODEL(g_object_ref(floor.model)))), factory);
    GtkWidget* scrolled = gtk_scrolled_window_new();
    gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scrolled), listView);
    gtk_widget_set_vexpand(scrolled, TRUE);
    // The window around the list as the app has it: a title bar above.
    GtkWidget* header = adw_header_bar_new();
    adw_header_bar_set_title_widget(ADW_HEADER_BAR(header), adw_window_title_new("Events", nullptr));
    GtkWidget* page = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_append(GTK_BOX(page), header);
    gtk_box_append(GTK_BOX(page), scrolled);
    window.set_child(*Glib::wrap(page));
    window.present();
    figures.firstFrame.push_back(watch.until(start, always));
    watch.calm();

    for (int round = 0; round < repeats; ++round) {
        auto tapped = Clock::now();
        floor.shown = filterEvents(eventList(), filter);
        sortEvents(floor.shown, rebuildOrder(round));
        figures.reloadSort.push_back(millisecondsSince(tapped));
        reloadFloor(floor);
        figures.reload.push_back(watch.until(tapped, always));
        watch.calm();

        tapped = Clock::now();
        sortEvents(floor.shown, resortOrder(round));
        figures.doneSort.push_back(millisecondsSince(tapped));
        reloadFloor(floor);
        figures.done.push_back(watch.until(tapped, always));
        watch.calm();

        tapped = Clock::now();
        scrollOnePage(*Glib::wrap(listView));
        figures.scroll.push_back(watch.until(tapped, always));
        watch.calm();
    }
    window.unset_child();
    return figures;
}

// The filter and sort that the app's first load runs (the load step's sort of
// the whole store, then the rebuild's filter and sort), on their own.
void printFirstLoadSortFigure(int repeats)
{
    const EventFilterValues filter = defaultFilter();
    std::vector<double> firstLoad;
    for (int round = 0; round < repeats; ++round) {
        const auto start = Clock::now();
        std::vector<EventRef> all = eventList();
        sortEvents(all, startTimeOrder);
        std::vector<EventRef> shown = filterEvents(eventList(), filter);
        sortEvents(shown, startTimeOrder);
        firstLoad.push_back(millisecondsSince(start));
    }
    std::printf("first_load_sorts_ms %.1f\n", median(firstLoad));
}

}  // namespace

int main(int argc, char** argv)
{
    std::string variant = "app";
    std::size_t events = 1000;
    int repeats = 5;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--variant") == 0)
            variant = argv[i + 1];
        else if (std::strcmp(argv[i], "--events") == 0)
            events = std::strtoul(argv[i + 1], nullptr, 10);
        else if (std::strcmp(argv[i], "--repeats") == 0)
            repeats = std::max(1, std::atoi(argv[i + 1]));
    }
    if (variant != "app" && variant != "floor") {
        std::cerr << "usage: list-benchmark --variant app|floor --events N [--repeats R]\n";
        return 2;
    }

    if (!testing::startGtk()) {
        std::cerr << "list-benchmark: no display (run it through measure.sh)\n";
        return 1;
    }
    platform::MainQueue::main().attachToMainContext();

    eventList() = generatedEvents(events);
    eventListLoaded() = true;

    const Figures figures = variant == "app" ? measureApp(repeats) : measureFloor(repeats);
    std::printf("first_frame_ms %.1f\n", median(figures.firstFrame));
    std::printf("reload_ms %.1f\n", median(figures.reload));
    std::printf("done_ms %.1f\n", median(figures.done));
    std::printf("scroll_ms %.1f\n", median(figures.scroll));
    std::printf("reload_sort_ms %.1f\n", median(figures.reloadSort));
    std::printf("done_sort_ms %.1f\n", median(figures.doneSort));
    std::printf("peak_rss_kib %ld\n", peakResidentKiB());
    printFirstLoadSortFigure(repeats);
    return 0;
}
