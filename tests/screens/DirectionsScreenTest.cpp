// The directions screen with real widgets: the address it shows, the turn
// list, the travel modes and the paging of their tips by swipes (touch,
// touchpad and arrow keys), and the way on to the map in route mode and back.

#include "MapTestSupport.h"

#include "platform/FakeLocationManager.h"

#include "events/model/EventStore.h"
#include "events/model/TimeHelpers.h"
#include "events/screens/EventDetailViewController.h"
#include "events/screens/MainStoryboard.h"
#include "map/screens/DirectionsDetails.h"
#include "map/screens/MapViewController.h"
#include "platform/ui/View.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <gtkmm/settings.h>

namespace vantelo::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

const bool cacheReady = !temporaryTileCache().empty();

const std::vector<std::string> turnLines = {
    "In .5 mi, turn right on Palm Dr.",
    "In .8 mi, turn left on Campus Dr.",
    "In .2 mi, continue onto Tamrel Mall",
    "In .1 mi turn right onto Sorvine Dr.",
    "In 400 ft, slight right onto Museum Way",
    "In 1000 feet, turn left onto Dunmore Way",
    "In .6 mi, turn right onto Belvane St.",
    "In 1mi, continue onto Santa Teresa Blvd.",
    "In 500 feet, turn left onto Ino Way.",
    "In 200 feet, slight left onto Cali Ave.",
};
const std::vector<std::string> walkTips = {"Pedestrians often use sky bridges.",
                                           "Police strictly enforce jaywalking laws.",
                                           "Sidewalks often only fit on person across."};
const std::vector<std::string> bikeTips = {"Bike lanes can fit up to three bikers.", "Drunk biking can lead to a BUI.",
                                           "Bike rental stands are common in the city."};

// A person's input, as it reaches the event controllers of the screen's view.
template <class Controller>
std::vector<Controller*> controllersOf(Gtk::Widget& view, GType type)
{
    std::vector<Controller*> found;
    GListModel* controllers = gtk_widget_observe_controllers(view.gobj());
    for (guint i = 0; i < g_list_model_get_n_items(controllers); ++i) {
        auto* controller = static_cast<GtkEventController*>(g_list_model_get_item(controllers, i));
        if (G_TYPE_CHECK_INSTANCE_TYPE(controller, type))
            found.push_back(reinterpret_cast<Controller*>(controller));
        g_object_unref(controller);
    }
    g_object_unref(controllers);
    return found;
}

enum class Input { touch, touchpad, keyboard };

// A stroke to the left (a left swipe) or to the right.
void swipe(Gtk::Widget& view, bool towardsLeft, Input input)
{
    const double sign = towardsLeft ? -1.0 : 1.0;
    switch (input) {
    case Input::touch:
        for (auto* gesture : controllersOf<GtkGestureSwipe>(view, GTK_TYPE_GESTURE_SWIPE))
            g_signal_emit_by_name(gesture, "swipe", sign * 900.0, 40.0);
        break;
    case Input::touchpad:
        // The content follows the fingers: scrolling runs the other way.
        for (auto* scroll : controllersOf<GtkEventControllerScroll>(view, GTK_TYPE_EVENT_CONTROLLER_SCROLL)) {
            gboolean handled = FALSE;
            g_signal_emit_by_name(scroll, "scroll-begin");
            for (int step = 0; step < 8; ++step)
                g_signal_emit_by_name(scroll, "scroll", -sign * 15.0, 1.0, &handled);
            g_signal_emit_by_name(scroll, "scroll-end");
        }
        break;
    case Input::keyboard: {
        const guint key = towardsLeft ? GDK_KEY_Right : GDK_KEY_Left;
        for (auto* keys : controllersOf<GtkEventControllerKey>(view, GTK_TYPE_EVENT_CONTROLLER_KEY)) {
            gboolean handled = FALSE;
            g_signal_emit_by_name(keys, "key-pressed", key, 0u, static_cast<GdkModifierType>(0), &handled);
            if (handled)
                break;
        }
        break;
    }
    }
    settle();
}

class DirectionsScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        currentEvent() = makeEvent();
        storyboard = makeMainStoryboard();
    }
    void TearDown() override
    {
        host.reset();
        settle();
    }

    std::shared_ptr<DirectionsDetails> showDirections()
    {
        auto directions = instantiate<DirectionsDetails>(*storyboard, scenes::directions);
        host = std::make_unique<ScreenHost>(directions, 360, 640);
        settle();
        return directions;
    }

    static std::vector<std::string> shownTurns(DirectionsDetails& directions)
    {
        std::vector<std::string> lines;
        for (std::int64_t row = 0; row < directions.directionsTable->numberOfRowsInSection(0); ++row) {
            auto* cell = dynamic_cast<DirectionsCell*>(directions.directionsTable->cellForRowAtIndexPath({0, row}));
            if (!cell) {
                ADD_FAILURE() << "row " << row << " is no turn line";
                continue;
            }
            lines.push_back(cell->textLabel->get_text());
            EXPECT_EQ(ui::font(*cell->textLabel), ui::Font::systemFontOfSize(11.0));
        }
        return lines;
    }

    std::shared_ptr<ui::Storyboard> storyboard;
    std::unique_ptr<ScreenHost> host;
};

// Reached from the details screen, the field shows the handed-over address,
// even though another event was in focus when the screen was made.
TEST_F(DirectionsScreenTest, ShowsTheHandedOverAddressWithTheTurnsAndTheWalkTips)
{
    auto earlier = makeEvent();
    earlier->title = "Earlier Event";
    earlier->address = "1 Earlier Way";
    currentEvent() = earlier;
    auto details = instantiate<EventDetailViewController>(*storyboard, scenes::eventDetail);
    details->detailEvent->title = "Swing Dancing";
    details->detailEvent->address = "459 Sorvine Dr, Brisdale, CA 00000";
    details->detailEvent->startTime = makeTime(19, 0);
    details->detailEvent->endTime = makeTime(22, 0);
    host = std::make_unique<ScreenHost>(details, 360, 640);
    settle();

    ::testing::internal::CaptureStdout();
    tap(*details->scene().widget<Gtk::Button>("directionsButton"));
    settle();
    const std::string printed = ::testing::internal::GetCapturedStdout();
    auto* directions = dynamic_cast<DirectionsDetails*>(host->navigation().topViewController());
    ASSERT_NE(directions, nullptr);

    // The details print the title as they hand over; the directions screen
    // prints the title of the event now in focus, then the address.
    EXPECT_EQ(printed, "Swing Dancing\nSwing Dancing\n459 Sorvine Dr, Brisdale, CA 00000\n");
    EXPECT_EQ(currentEvent(), details->detailEvent);
    EXPECT_EQ(directions->finalAddress->text(), "459 Sorvine Dr, Brisdale, CA 00000");
    EXPECT_FALSE(ui::isUserInteractionEnabled(directions->finalAddress->widget()));
    EXPECT_FALSE(directions->finalAddress->widget().get_editable());
    EXPECT_EQ(directions->finalAddress->delegate(), directions);

    EXPECT_EQ(shownTurns(*directions), turnLines);
    EXPECT_EQ(std::string(directions->tipLabel->get_text()), walkTips[0]);
    EXPECT_EQ(directions->arrayCounter, 0);
    EXPECT_EQ(directions->pageIndicator->numberOfPages(), 3);
    EXPECT_EQ(directions->pageIndicator->currentPage(), 0);
    EXPECT_EQ(directions->pageIndicator->filledDot(), 0);
    // The buttons keep the scene's pictures: none set by the screen yet.
    for (Gtk::Button* button : {directions->walk, directions->bike, directions->public_, directions->drive})
        EXPECT_FALSE(ui::buttonImage(*button));
    EXPECT_TRUE(directions->blueWalk && directions->orangeDrive && directions->bluePublic);
}

TEST_F(DirectionsScreenTest, WithoutHandOverTheAddressIsThatOfTheEventInFocusWhenMade)
{
    ::testing::internal::CaptureStdout();
    auto fresh = showDirections();
    EXPECT_EQ(fresh->address, "");
    EXPECT_EQ(fresh->finalAddress->text(), "");
    host.reset();
    settle();

    auto event = makeEvent();
    event->address = "328 Quessel Dr, Brisdale, CA 00000";
    currentEvent() = event;
    auto directions = showDirections();
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(directions->finalAddress->text(), "328 Quessel Dr, Brisdale, CA 00000");
}

// The ten turns lie in the page, below the tips: with large text at phone
// width each wraps, and the list is as tall as its rows then are.
TEST_F(DirectionsScreenTest, AllTenTurnsShowWholeWithLargeTextAtPhoneWidth)
{
    auto settings = Gtk::Settings::get_default();
    const int dpi = settings->property_gtk_xft_dpi();
    settings->property_gtk_xft_dpi() = 96 * 1024 * 3 / 2;  // text scale 1.5
    ::testing::internal::CaptureStdout();
    auto directions = showDirections();
    ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(waitForFrame(directions->directionsTable->listView()));
    EXPECT_LE(host->window().get_width(), 360);
    EXPECT_EQ(shownTurns(*directions), turnLines);
    expectEveryRowWhole(*directions->directionsTable);
    settings->property_gtk_xft_dpi() = dpi;
}

// Left swipes step forward and right swipes back, wrapping at the ends,
// whether they come from a finger, a touchpad or the arrow keys.
TEST_F(DirectionsScreenTest, SwipesPageTheTipsAndWrapAtTheEnds)
{
    auto directions = showDirections();
    struct Case {
        const char* name;
        std::vector<bool> towardsLeft;
        Input input;
        std::int64_t page;
    };
    const std::vector<Case> cases = {
        {"one left", {true}, Input::touch, 1},
        {"three lefts come back", {true, true, true}, Input::touch, 0},
        {"one right wraps to the last", {false}, Input::touch, 2},
        {"right, right", {false, false}, Input::touchpad, 1},
        {"three rights come back", {false, false, false}, Input::touchpad, 0},
        {"left then right", {true, false}, Input::keyboard, 0},
        {"two lefts by the Right key", {true, true}, Input::keyboard, 2},
        {"one right by the Left key", {false}, Input::keyboard, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        directions->walkSet({});
        for (bool towardsLeft : c.towardsLeft)
            swipe(directions->view(), towardsLeft, c.input);
        EXPECT_EQ(directions->arrayCounter, c.page);
        EXPECT_EQ(directions->pageIndicator->currentPage(), c.page);
        EXPECT_EQ(std::string(directions->tipLabel->get_text()), walkTips.at(static_cast<std::size_t>(c.page)));
        // A screen reader hears the page as the dots show it.
        const std::string spoken = "Tip " + std::to_string(c.page + 1) + " of 3";
        char* problem = gtk_test_accessible_check_property(GTK_ACCESSIBLE(directions->pageIndicator->widget().gobj()),
                                                           GTK_ACCESSIBLE_PROPERTY_LABEL, spoken.c_str());
        EXPECT_EQ(problem, nullptr) << problem;
        g_free(problem);
    }

    // Short, slow or diagonal strokes, and other keys, are no swipes.
    directions->walkSet({});
    for (auto* gesture : controllersOf<GtkGestureSwipe>(directions->view(), GTK_TYPE_GESTURE_SWIPE)) {
        g_signal_emit_by_name(gesture, "swipe", -100.0, 0.0);
        g_signal_emit_by_name(gesture, "swipe", -900.0, 800.0);
    }
    for (auto* keys : controllersOf<GtkEventControllerKey>(directions->view(), GTK_TYPE_EVENT_CONTROLLER_KEY)) {
        gboolean handled = FALSE;
        g_signal_emit_by_name(keys, "key-pressed", GDK_KEY_Up, 0u, static_cast<GdkModifierType>(0), &handled);
        g_signal_emit_by_name(keys, "key-pressed", GDK_KEY_Right, 0u, GDK_CONTROL_MASK, &handled);
        EXPECT_FALSE(handled);
    }
    settle();
    EXPECT_EQ(directions->arrayCounter, 0);
}

TEST_F(DirectionsScreenTest, ChoosingAModeFromPageTwoShowsItsFirstTipWithItsButtonOrange)
{
    ::testing::internal::CaptureStdout();
    auto directions = showDirections();
    swipe(directions->view(), true, Input::touch);
    swipe(directions->view(), true, Input::touch);
    ASSERT_EQ(directions->arrayCounter, 2);

    tap(*directions->bike);
    EXPECT_EQ(std::string(directions->tipLabel->get_text()), bikeTips[0]);
    EXPECT_EQ(directions->arrayCounter, 0);
    EXPECT_EQ(directions->pageIndicator->currentPage(), 0);
    EXPECT_EQ(ui::buttonImage(*directions->bike).pixbuf(), directions->orangeBike.pixbuf());
    EXPECT_EQ(ui::buttonImage(*directions->walk).pixbuf(), directions->blueWalk.pixbuf());
    EXPECT_EQ(ui::buttonImage(*directions->public_).pixbuf(), directions->bluePublic.pixbuf());
    EXPECT_EQ(ui::buttonImage(*directions->drive).pixbuf(), directions->blueDrive.pixbuf());
    EXPECT_EQ(directions->currentArray, bikeTips);
    // Each button is named by its mode; its picture, orange or blue, only draws.
    const std::vector<std::pair<Gtk::Button*, const char*>> modeNames = {
        {directions->walk, "Walk"}, {directions->bike, "Bike"}, {directions->public_, "Public Transport"},
        {directions->drive, "Drive"}};
    for (const auto& [button, name] : modeNames) {
        char* problem =
            gtk_test_accessible_check_property(GTK_ACCESSIBLE(button->gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, name);
        EXPECT_EQ(problem, nullptr) << problem;
        g_free(problem);
        EXPECT_TRUE(gtk_test_accessible_has_role(GTK_ACCESSIBLE(button->get_child()->gobj()),
                                                 GTK_ACCESSIBLE_ROLE_PRESENTATION))
            << name;
    }

    // Swipes page within the bike tips and keep the mode.
    swipe(directions->view(), false, Input::touch);
    EXPECT_EQ(std::string(directions->tipLabel->get_text()), bikeTips[2]);
    EXPECT_EQ(ui::buttonImage(*directions->bike).pixbuf(), directions->orangeBike.pixbuf());

    // The chosen mode again goes back to its first tip.
    tap(*directions->bike);
    EXPECT_EQ(std::string(directions->tipLabel->get_text()), bikeTips[0]);
    tap(*directions->drive);
    EXPECT_EQ(std::string(directions->tipLabel->get_text()), "Rush hour is from 4pm-7pm on weekdays.");
    EXPECT_EQ(ui::buttonImage(*directions->drive).pixbuf(), directions->orangeDrive.pixbuf());
    EXPECT_EQ(ui::buttonImage(*directions->bike).pixbuf(), directions->blueBike.pixbuf());
    tap(*directions->public_);
    EXPECT_EQ(std::string(directions->tipLabel->get_text()), "Bus tickets can be bought at drug stores.");
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_THAT(printed, ::testing::EndsWith("\nbike\nbike\ndrive\npublic\n"));
}

// The route button opens the map in route mode; the map's way back returns
// to this very screen as it was.
TEST_F(DirectionsScreenTest, RouteMapSegueOpensTheMapInRouteModeAndTheWayBackChangesNothing)
{
    CampusService campus;
    testing::FakeLocationService locations;
    auto directions = showDirections();
    tap(*directions->bike);
    swipe(directions->view(), true, Input::touch);

    tap(*directions->scene().widget<Gtk::Button>("routeButton"));
    settle();
    auto* map = dynamic_cast<MapViewController*>(host->navigation().topViewController());
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(map->route);
    EXPECT_TRUE(map->events.empty());
    ASSERT_TRUE(waitUntil([&] { return map->routePolyline != nullptr; }, std::chrono::seconds(10)));
    EXPECT_TRUE(map->backToDirectionsButton->get_visible());

    tap(*map->backToDirectionsButton);
    settle();
    EXPECT_EQ(host->navigation().topViewController(), directions.get());
    EXPECT_EQ(directions->currentArray, bikeTips);
    EXPECT_EQ(directions->arrayCounter, 1);
    EXPECT_EQ(std::string(directions->tipLabel->get_text()), bikeTips[1]);

    // Another identifier, or none, leaves the map as it is.
    auto untouched = std::make_shared<MapViewController>();
    for (std::optional<std::string> identifier :
         {std::optional<std::string>("RouteMap"), std::optional<std::string>()}) {
        ui::Segue other(identifier, directions, untouched);
        directions->prepareForSegue(other, {});
        EXPECT_FALSE(untouched->route);
    }
}

}  // namespace
}  // namespace vantelo::testing
