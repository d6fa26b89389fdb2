#include "core/TemporaryFolder.h"
#include "platform/ScreenTesting.h"

#include "events/model/EventStore.h"
#include "events/model/ImageFiles.h"
#include "events/model/SampleCatalogue.h"
#include "events/model/TimeHelpers.h"
#include "events/screens/EventDetailViewController.h"
#include "events/screens/MainStoryboard.h"
#include "events/screens/commentCell.h"
#include "platform/ui/View.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/settings.h>

#include <memory>
#include <string>
#include <vector>

namespace vantelo::testing {
namespace {

using ::testing::ElementsAre;

// The details screen of the app's storyboard, counting the rows it fills.
class CountingDetails : public EventDetailViewController {
public:
    ui::TableViewCell& cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override
    {
        ++rowsFilled;
        return EventDetailViewController::cellForRowAtIndexPath(table, indexPath);
    }
    int rowsFilled = 0;
};

// One line per title, as the screen prints them.
std::string lines(const std::string& title, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += title + "\n";
    return text;
}

EventRef commentedEvent(const std::string& title, std::vector<std::pair<std::string, std::string>> comments)
{
    EventRef event = makeEvent();
    event->title = title;
    event->startTime = makeTime(18, 0);
    event->endTime = makeTime(19, 30);
    for (auto& [photo, text] : comments) {
        CommentRef entry = makeComment();
        entry->photo = photo;
        entry->text = text;
        event->comments.push_back(entry);
    }
    return event;
}

class DetailScreenTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static const SampleEvents samples = makeSampleEvents();
        fillSampleCatalogue(samples);
        placeSampleCatalogue(samples);
    }

    void SetUp() override
    {
        storyboard = makeMainStoryboard();
        ui::SceneDescription scene = *storyboard->scene(scenes::eventDetail);
        scene.makeController = [] { return std::make_shared<CountingDetails>(); };
        storyboard->addScene(std::move(scene));
    }

    void TearDown() override
    {
        host.reset();
        details.reset();
    }

    // The screen for the event, as a presenting screen hands it over, in a
    // phone-sized window. Captures what it prints while it loads and fills.
    CountingDetails& show(EventRef event, int width = 360)
    {
        details = instantiate<CountingDetails>(*storyboard, scenes::eventDetail);
        details->setDetailEvent(std::move(event));
        ::testing::internal::CaptureStdout();
        host = std::make_unique<ScreenHost>(details, width, 740);
        const auto rows = static_cast<std::int64_t>(details->detailEvent->comments.size());
        EXPECT_TRUE(waitUntil([&] {
            return details->tableView->numberOfRowsInSection(0) == rows &&
                   (rows == 0 || details->tableView->cellForRowAtIndexPath({0, rows - 1}));
        }));
        printed = ::testing::internal::GetCapturedStdout();
        return *details;
    }

    commentCell& row(std::int64_t index) const
    {
        auto* cell = details->tableView->cellForRowAtIndexPath({0, index});
        EXPECT_NE(cell, nullptr) << "row " << index << " shows no cell";
        return dynamic_cast<commentCell&>(*cell);
    }

    std::vector<std::string> commentTexts() const
    {
        std::vector<std::string> texts;
        for (std::int64_t index = 0; index < details->tableView->numberOfRowsInSection(0); ++index)
            texts.push_back(row(index).comment->get_text());
        return texts;
    }

    Gtk::Widget& sceneWidget(const std::string& id) const { return *details->scene().widget<Gtk::Widget>(id); }

    std::shared_ptr<ui::Storyboard> storyboard;
    std::shared_ptr<CountingDetails> details;
    std::unique_ptr<ScreenHost> host;
    std::string printed;
};

TEST_F(DetailScreenTest, FoodtrucksShowsItsDetailsAndCommentsNewestFirst)
{
    const EventRef foodtrucks = eventList()[0];
    ASSERT_EQ(foodtrucks->title, "Foodtrucks");
    CountingDetails& screen = show(foodtrucks);

    EXPECT_EQ(screen.detailEvent, foodtrucks);
    EXPECT_EQ(screen.eventNameLabel->get_text(), "Foodtrucks");
    EXPECT_EQ(screen.eventTimeLabel->get_text(), "11:00 AM - 1:00 PM");
    EXPECT_EQ(screen.eventDistanceLabel->get_text(), "1.1 mi");
    EXPECT_EQ(screen.eventAddressLabel->get_text(), "Pellam Engineering Center, 475 Via Corlesa, Brisdale, CA 00000");
    EXPECT_EQ(std::string(screen.eventDescriptionLabel->get_text()), foodtrucks->description);
    EXPECT_EQ(host->navigation().barTitle(screen), "Details");

    EXPECT_EQ(screen.tableView->numberOfRowsInSection(0), 3);
    EXPECT_THAT(commentTexts(), ElementsAre("Wow this is sooo delicious!!", "Free samples at Teaspoon Boba Truck <3",
                                            "Yum yum I love the burritos!"));
    for (std::int64_t index = 0; index < 3; ++index)
        EXPECT_TRUE(ui::hasImage(*row(index).picture)) << "row " << index;
    // The title once for every row filled, and nothing else.
    EXPECT_GE(screen.rowsFilled, 3);
    EXPECT_EQ(printed, lines("Foodtrucks", screen.rowsFilled));

    // The check-in, map and directions buttons show, the check-in button
    // tinted white; every control has a name.
    EXPECT_EQ(ui::foregroundColor(screen.newEventButton->button()), ui::Color::whiteColor());
    EXPECT_FALSE(screen.newEventButton->isHidden());
    EXPECT_FALSE(ui::isHidden(sceneWidget("mapButton")));
    EXPECT_FALSE(ui::isHidden(sceneWidget("directionsButton")));
    EXPECT_TRUE(namedAs(screen.newEventButton->button(), "Check In"));
    EXPECT_TRUE(namedAs(sceneWidget("mapButton"), "Map"));
    EXPECT_TRUE(namedAs(sceneWidget("directionsButton"), "Directions"));
    EXPECT_TRUE(namedAs(sceneWidget("tableView"), "Comments"));
    EXPECT_EQ(row(0).picture->get_accessible_role(), Gtk::Accessible::Role::PRESENTATION);
    // The row of place buttons takes room only while one of them shows.
    EXPECT_TRUE(sceneWidget("placeButtons").get_visible());
    sceneWidget("mapButton").set_visible(false);
    EXPECT_TRUE(sceneWidget("placeButtons").get_visible());
    sceneWidget("directionsButton").set_visible(false);
    EXPECT_FALSE(sceneWidget("placeButtons").get_visible());
    sceneWidget("directionsButton").set_visible(true);
    EXPECT_TRUE(sceneWidget("placeButtons").get_visible());
}

TEST_F(DetailScreenTest, LabelsOfPostedAndIncompleteEvents)
{
    struct Case {
        const char* name;
        std::optional<Date> start;
        std::optional<Date> end;
        double distance;
        const char* time;
        const char* miles;
    };
    // A posted event has distance 0.0 and no comments; the store's events all
    // have both times, but an event without one still shows what it has.
    const Case cases[] = {
        {"posted", makeTime(10, 30), makeTime(11, 30), 0.0, "10:30 AM - 11:30 AM", "0.0 mi"},
        {"start only", makeTime(9, 5), std::nullopt, 10.0, "9:05 AM", "10.0 mi"},
        {"end only", std::nullopt, makeTime(21, 0), 2.25, "9:00 PM", "2.25 mi"},
        {"no times", std::nullopt, std::nullopt, 0.0, "", "0.0 mi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EventRef event = makeEvent();
        event->title = "Poetry Night";
        event->address = "12 Quessel Dr";
        event->startTime = c.start;
        event->endTime = c.end;
        event->distance = c.distance;
        CountingDetails& screen = show(event);

        EXPECT_EQ(screen.eventNameLabel->get_text(), "Poetry Night");
        EXPECT_EQ(screen.eventTimeLabel->get_text(), c.time);
        EXPECT_EQ(screen.eventDistanceLabel->get_text(), c.miles);
        EXPECT_EQ(screen.eventAddressLabel->get_text(), "12 Quessel Dr");
        EXPECT_EQ(screen.tableView->numberOfRowsInSection(0), 0);
        EXPECT_EQ(printed, "");
        host.reset();
    }
}

TEST_F(DetailScreenTest, CommentsShowNewestFirstWithTheirPictures)
{
    // A check-in photo is the full path of a PNG file.
    const TemporaryFolder folder("vantelo-details-XXXXXX");
    ASSERT_FALSE(folder.path().empty());
    const std::string savedPhoto = folder.file("Btestimage.png");
    GdkPixbuf* pixels = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 16, 12);
    gdk_pixbuf_fill(pixels, 0x3366ccff);
    ASSERT_TRUE(savePNGImage(platform::Image::adopt(pixels), savedPhoto));

    // A by a path where no picture is, B by its saved file, C by a bundle name.
    EventRef event = commentedEvent("Open Mic", {{folder.file("gone.png"), "A"},
                                                 {savedPhoto, "B"},
                                                 {"burrito.jpg", "C"}});
    CountingDetails& screen = show(event);

    EXPECT_THAT(commentTexts(), ElementsAre("C", "B", "A"));
    EXPECT_TRUE(ui::hasImage(*row(0).picture));
    EXPECT_TRUE(ui::hasImage(*row(1).picture));
    EXPECT_FALSE(ui::hasImage(*row(2).picture));
    EXPECT_TRUE(row(2).comment->get_visible());
    EXPECT_EQ(printed, lines("Open Mic", screen.rowsFilled));

    // The table reads the comments afresh: a reload shows one added since.
    CommentRef added = makeComment();
    added->text = "D";
    event->comments.push_back(added);
    ::testing::internal::CaptureStdout();
    const int filledBefore = screen.rowsFilled;
    screen.tableView->reloadData();
    EXPECT_TRUE(waitUntil([&] { return screen.tableView->cellForRowAtIndexPath({0, 3}) != nullptr; }));
    printed = ::testing::internal::GetCapturedStdout();
    EXPECT_THAT(commentTexts(), ElementsAre("D", "C", "B", "A"));
    EXPECT_FALSE(ui::hasImage(*row(0).picture));
    EXPECT_EQ(printed, lines("Open Mic", screen.rowsFilled - filledBefore));
}

TEST_F(DetailScreenTest, EverySegueOutMakesTheEventCurrentAndPrintsItsTitle)
{
    const EventRef foodtrucks = eventList()[0];
    CountingDetails& screen = show(foodtrucks);
    auto destination = std::make_shared<ui::ViewController>();
    // An absent event handed over later changes nothing.
    screen.setDetailEvent(nullptr);
    ASSERT_EQ(screen.detailEvent, foodtrucks);

    // The check-in's segue has no identifier; the map and directions
    // segues lead to screens of their own.
    for (std::optional<std::string> identifier :
         {std::optional<std::string>(), std::optional<std::string>("DetailMapSegue"),
          std::optional<std::string>("DirectionsSegue")}) {
        SCOPED_TRACE(identifier.value_or("no identifier"));
        currentEvent() = eventList()[3];
        ui::Segue segue(identifier, details, destination);
        ::testing::internal::CaptureStdout();
        screen.prepareForSegue(segue, ui::Sender(&screen.newEventButton->button()));
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Foodtrucks\n");
        EXPECT_EQ(currentEvent(), foodtrucks);
    }
}

TEST_F(DetailScreenTest, LongDescriptionAndCommentsScrollAsOnePageAtPhoneWidthWithLargeText)
{
    auto settings = Gtk::Settings::get_default();
    const int dpi = settings->property_gtk_xft_dpi();
    settings->property_gtk_xft_dpi() = 96 * 1024 * 3 / 2;  // text scale 1.5

    std::vector<std::pair<std::string, std::string>> comments;
    for (int i = 0; i < 6; ++i)
        comments.push_back({"burrito.jpg", "Comment " + std::to_string(i) + ": the line was long but worth it."});
    EventRef event = commentedEvent("A Very Long Evening Of Music, Poetry And Food Under The Stars", comments);
    for (int i = 0; i < 40; ++i)
        event->description += "Bring a blanket and a friend; the music starts at sunset. ";
    CountingDetails& screen = show(event);
    Gtk::Widget& table = sceneWidget("tableView");
    EXPECT_TRUE(waitUntil([&] { return table.get_height() > 0 && screen.eventDescriptionLabel->get_height() > 0; }));

    // Nothing forces the window wider than the phone.
    EXPECT_LE(host->window().get_width(), 360);
    EXPECT_LE(screen.eventDescriptionLabel->get_width(), 360);
    EXPECT_LE(screen.eventNameLabel->get_width(), 360);
    EXPECT_GT(screen.eventDescriptionLabel->get_height(), 10 * screen.eventNameLabel->get_height() / 2)
        << "the description does not wrap";

    // One scroller holds the details and the comments; the comments table is
    // as tall as all its rows, not a scroller of its own.
    // (GTK's own scroller type: the page's scroller is the layer's subclass of it.)
    auto* page = Glib::wrap(GTK_SCROLLED_WINDOW(
        gtk_widget_get_ancestor(GTK_WIDGET(screen.eventDescriptionLabel->gobj()), GTK_TYPE_SCROLLED_WINDOW)));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(gtk_widget_get_ancestor(GTK_WIDGET(table.gobj()), GTK_TYPE_SCROLLED_WINDOW), GTK_WIDGET(page->gobj()));
    auto adjustment = page->get_vadjustment();
    EXPECT_GT(adjustment->get_upper(), 2 * adjustment->get_page_size());
    int minimum = 0;
    int natural = 0;
    int baseline = 0;
    table.measure(Gtk::Orientation::VERTICAL, table.get_width(), minimum, natural, baseline, baseline);
    EXPECT_GE(table.get_height(), natural);
    // The list scrolls nothing itself: GTK lays out and shows every row.
    auto listAdjustment = screen.tableView->listView().get_vadjustment();
    EXPECT_LE(listAdjustment->get_upper(), listAdjustment->get_page_size());
    for (std::int64_t index = 0; index < 6; ++index) {
        Gtk::Widget* rowWidget = row(index).rowWidget();
        ASSERT_NE(rowWidget, nullptr) << "row " << index;
        EXPECT_TRUE(rowWidget->get_child_visible()) << "row " << index << " is not shown";
    }

    // Scrolled to the end, the oldest comment is on screen, below the description.
    adjustment->set_value(adjustment->get_upper() - adjustment->get_page_size());
    commentCell& oldest = row(5);
    ASSERT_EQ(oldest.comment->get_text(), "Comment 0: the line was long but worth it.");
    graphene_rect_t bounds;
    EXPECT_TRUE(waitUntil([&] {
        return gtk_widget_compute_bounds(GTK_WIDGET(oldest.comment->gobj()), GTK_WIDGET(page->gobj()), &bounds) &&
               bounds.origin.y >= 0 && bounds.origin.y + bounds.size.height <= static_cast<float>(page->get_height());
    })) << "the oldest comment is at " << bounds.origin.y << ", the page is " << page->get_height() << " high";
    EXPECT_LE(bounds.origin.x + bounds.size.width, 360.0f);

    settings->property_gtk_xft_dpi() = dpi;
}

// The list of comments is laid into the page: it must be as tall as its rows
// are at the width they get, wrapped text and large text included.
TEST_F(DetailScreenTest, EveryCommentRowShowsWholeWhenLongCommentsWrapAtPhoneWidth)
{
    std::string longComment = "We came for the tacos and stayed for the band:";
    for (int i = 0; i < 6; ++i)
        longComment += " the line moved slowly, but everyone was friendly and the salsa was worth the wait.";
    // Shown newest first: the long comment last, a short one above it.
    show(commentedEvent("Tacos", {{"burrito.jpg", longComment}, {"burrito.jpg", "Short and sweet."},
                                  {"", "Another long comment that takes a few lines at phone width, " + longComment}}));
    ASSERT_TRUE(waitForFrame(details->tableView->listView()));
    EXPECT_LE(host->window().get_width(), 360);
    {
        SCOPED_TRACE("normal text");
        expectEveryRowWhole(*details->tableView);
    }

    auto settings = Gtk::Settings::get_default();
    const int dpi = settings->property_gtk_xft_dpi();
    const int normalHeight = row(2).contentView()->get_height();
    settings->property_gtk_xft_dpi() = 96 * 1024 * 3 / 2;  // text scale 1.5
    ASSERT_TRUE(waitForFrame(details->tableView->listView()));
    EXPECT_GT(row(2).contentView()->get_height(), normalHeight * 5 / 4) << "the text is no larger";
    EXPECT_LE(host->window().get_width(), 360);
    {
        SCOPED_TRACE("text scale 1.5");
        expectEveryRowWhole(*details->tableView);
    }
    settings->property_gtk_xft_dpi() = dpi;
}

}  // namespace
}  // namespace vantelo::testing
