/*
 * Checks the event model and its sample catalogue. A new event or comment starts with empty
 * values, and fillSampleCatalogue writes every field of the eight samples made by
 * makeSampleEvents; running it again replaces their comments. placeSampleCatalogue puts the
 * samples into the process-wide store only on the first load. Because the store is shared by the
 * whole process, its checks form one test whose steps depend on their order: place, change through
 * the store, post new events, then place again.
 */
#include "events/model/Event.h"
#include "events/model/EventStore.h"
#include "events/model/SampleCatalogue.h"

#include <gtest/gtest.h>

#include <vector>

namespace vantelo {
namespace {

// Every field is checked, so giving any field a non-empty default fails here.
TEST(EventModel, NewEventAndCommentHaveEmptyDefaults)
{
    const EventRef event = makeEvent();
    EXPECT_EQ(event->title, "");
    // startTime, endTime and coordinates test false, so they start unset rather than holding a
    // zero value.
    EXPECT_FALSE(event->startTime);
    EXPECT_FALSE(event->endTime);
    EXPECT_EQ(event->distance, 0.0);
    EXPECT_EQ(event->type, "");
    EXPECT_EQ(event->address, "");
    EXPECT_EQ(event->people, 0);
    EXPECT_EQ(event->description, "");
    EXPECT_EQ(event->photolink, "");
    EXPECT_TRUE(event->comments.empty());
    EXPECT_EQ(event->index, 0);
    EXPECT_FALSE(event->coordinates);

    const CommentRef entry = makeComment();
    EXPECT_EQ(entry->photo, "");
    EXPECT_EQ(entry->text, "");
}

TEST(SampleCatalogue, FillsEveryValueOfTheCatalogue)
{
    // makeSampleEvents gives the event objects and fillSampleCatalogue writes their values in
    // place, so the test reads them back through the same handles.
    const SampleEvents events = makeSampleEvents();
    fillSampleCatalogue(events);

    struct Expected {
        const char* title;
        int startHour, startMinute, endHour, endMinute;
        double distance;
        const char* type;
        std::int64_t people;
        const char* photolink;
        const char* address;
        std::size_t comments;
    };
    // One row per sample, in index order; comments is only a count here, and a few comment texts
    // are checked further down.
    const Expected expected[] = {
        {"Foodtrucks", 11, 0, 13, 0, 1.1, "Food", 137, "foodtrucks.jpg",
         "Pellam Engineering Center, 475 Via Corlesa, Brisdale, CA 00000", 3},
        {"Concert", 20, 0, 22, 30, 5.3, "Music", 30, "concert.jpg",
         "Wendle Amphitheatre, Brisdale, CA 00000", 3},
        {"Flashmob", 13, 0, 13, 45, 0.4, "Other", 53, "flashmob.jpg",
         "519 Tamrel Mall, Brisdale, CA 00000", 2},
        {"Tea Ceremony", 13, 0, 14, 30, 1.2, "Culture", 23, "teaceremony.jpg",
         "439 Sorvine Dr, Brisdale, CA 00000", 3},
        {"Fireworks", 21, 0, 23, 0, 3.3, "Show", 235, "fireworks.jpg",
         "422 Sorvine Dr, Brisdale, CA 00000", 3},
        {"Art Tour", 16, 30, 17, 30, 2.1, "Art", 12, "art.jpg",
         "328 Quessel Dr, Brisdale, CA 00000", 3},
        {"Free Hugs", 14, 20, 15, 0, 0.2, "Other", 73, "freehugs.jpg",
         "459 Sorvine Dr, Brisdale, CA 00000", 3},
        {"Swing Dancing", 15, 30, 17, 30, 2.5, "Dance", 29, "swingdance.jpg",
         "589 Governor's Ave, Brisdale, CA 00000", 3},
    };
    for (std::size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(expected[i].title);
        const Event& event = *events[i];
        EXPECT_EQ(event.title, expected[i].title);
        // ASSERT rather than EXPECT, because the lines below dereference both times and must not
        // run when either is unset.
        ASSERT_TRUE(event.startTime && event.endTime);
        EXPECT_EQ(hourOf(*event.startTime), expected[i].startHour);
        EXPECT_EQ(minuteOf(*event.startTime), expected[i].startMinute);
        EXPECT_EQ(hourOf(*event.endTime), expected[i].endHour);
        EXPECT_EQ(minuteOf(*event.endTime), expected[i].endMinute);
        // Compares the whole time value against makeTime, so a sample time must equal what
        // makeTime builds from hour and minute, not only agree on those two fields.
        EXPECT_TRUE(*event.startTime == makeTime(expected[i].startHour, expected[i].startMinute));
        EXPECT_EQ(event.distance, expected[i].distance);
        EXPECT_EQ(event.type, expected[i].type);
        EXPECT_EQ(event.people, expected[i].people);
        EXPECT_EQ(event.photolink, expected[i].photolink);
        EXPECT_EQ(event.address, expected[i].address);
        EXPECT_EQ(event.comments.size(), expected[i].comments);
        // index equals the position in the list, 0 to 7.
        EXPECT_EQ(event.index, static_cast<std::int64_t>(i));
        EXPECT_FALSE(event.coordinates);
    }

    // The typographic quotes are stored as Unicode, not as ASCII look-alikes.
    EXPECT_NE(events[2]->description.find("We\u2019ll end"), std::string::npos);
    EXPECT_NE(events[3]->description.find("Jing\u2019s Tea"), std::string::npos);
    EXPECT_NE(events[6]->description.find("pink \u201CHugs 4 All\u201D T-shirts."),
              std::string::npos);
    // Compared in full, so any edit to this sample's text must be made here too.
    EXPECT_EQ(events[5]->description,
              "The de Young Museum will be having complimentary guided tours led by San "
              "Francisco Institute for Arts students. $10 admission to the museum");

    EXPECT_EQ(events[1]->comments[1]->text, "CORVESSA IS HERE\?\?\?!!");
    EXPECT_EQ(events[0]->comments[1]->photo, "bubble tea.jpg");
    EXPECT_EQ(events[7]->comments[2]->photo, "swingdance.jpg");
    EXPECT_EQ(events[7]->comments[2]->text, "Lessons led by the great Vintry!");
}

TEST(SampleCatalogue, FillingAgainReplacesTheCommentsWithNewOnes)
{
    const SampleEvents events = makeSampleEvents();
    fillSampleCatalogue(events);
    const CommentRef first = events[0]->comments[0];
    events[0]->comments.push_back(makeComment());

    fillSampleCatalogue(events);
    // 3, not 4: the comment pushed before refilling is dropped along with the others.
    ASSERT_EQ(events[0]->comments.size(), 3u);
    // The handle differs from the one taken before refilling, so a refill builds new comment
    // objects rather than reusing the old ones.
    EXPECT_NE(events[0]->comments[0], first);
    EXPECT_EQ(events[0]->comments[0]->text, "Yum yum I love the burritos!");
}

// The store is per process, so its whole life is one test.
TEST(EventStore, FirstLoadPlacesTheSamplesAndLaterLoadsLeaveTheStoreAlone)
{
    // Before any load the list is empty, and currentEvent() is dereferenced at once, so it must
    // give a usable event with empty fields, not null.
    EXPECT_TRUE(eventList().empty());
    EXPECT_FALSE(eventListLoaded());
    EXPECT_EQ(currentEvent()->title, "");

    const SampleEvents firstScreen = makeSampleEvents();
    fillSampleCatalogue(firstScreen);
    placeSampleCatalogue(firstScreen);

    ASSERT_EQ(eventList().size(), 8u);
    EXPECT_TRUE(eventListLoaded());
    const std::size_t commentCounts[] = {3, 3, 2, 3, 3, 3, 3, 3};
    for (std::size_t i = 0; i < 8; ++i) {
        // Same handles as firstScreen: the store holds the objects passed to it, not copies of
        // them.
        EXPECT_EQ(eventList()[i], firstScreen[i]);
        EXPECT_EQ(eventList()[i]->index, static_cast<std::int64_t>(i));
        EXPECT_EQ(eventList()[i]->comments.size(), commentCounts[i]);
    }

    // A change through the store is seen through every other holder.
    currentEvent() = firstScreen[3];
    const CommentRef checkIn = makeComment();
    checkIn->text = "Lovely";
    // currentEvent()->index is 3, so this reaches, through the list, the same object that
    // currentEvent() and firstScreen[3] hold.
    eventList()[static_cast<std::size_t>(currentEvent()->index)]->comments.push_back(checkIn);
    eventList()[3]->people += 1;
    EXPECT_EQ(currentEvent()->comments.back(), checkIn);
    // Tea Ceremony starts with 23 people; the +1 made through the list shows as 24 through
    // firstScreen's handle.
    EXPECT_EQ(firstScreen[3]->people, 24);

    for (const char* title : {"Poetry Night", "Bake Sale"}) {
        const EventRef posted = makeEvent();
        posted->title = title;
        // Each posted event takes the current size as its index, 8 then 9, which keeps index equal
        // to position.
        posted->index = static_cast<std::int64_t>(eventList().size());
        eventList().push_back(posted);
    }

    const SampleEvents secondScreen = makeSampleEvents();
    fillSampleCatalogue(secondScreen);
    // A second screen builds, fills and places its own samples.
    placeSampleCatalogue(secondScreen);

    // Still 10: the second placement neither adds the samples again nor drops the two posted
    // events.
    ASSERT_EQ(eventList().size(), 10u);
    for (std::size_t i = 0; i < eventList().size(); ++i)
        EXPECT_EQ(eventList()[i]->index, static_cast<std::int64_t>(i));
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_EQ(eventList()[i], firstScreen[i]);
    EXPECT_EQ(eventList()[9]->title, "Bake Sale");
    // 3 sample comments plus the check-in, and people stays 24, so the fresh samples did not
    // overwrite the stored events.
    EXPECT_EQ(eventList()[3]->comments.size(), 4u);
    EXPECT_EQ(eventList()[3]->people, 24);
}

}  // namespace
}  // namespace vantelo
