#include "events/model/SampleCatalogue.h"

#include "events/model/EventStore.h"

#include <cstddef>

namespace vantelo {

namespace {

struct SampleComment {
    std::size_t event;
    const char* photo;
    const char* text;
};

struct SampleEvent {
    const char* title;
    int startHour, startMinute;
    int endHour, endMinute;
    double distance;
    const char* type;
    std::int64_t people;
    const char* address;
    const char* description;
    const char* photolink;
};

// Oldest first within each event.
constexpr SampleComment sampleComments[] = {
    {0, "burrito.jpg", "Yum yum I love the burritos!"},
    {0, "bubble tea.jpg", "Free samples at Teaspoon Boba Truck <3"},
    {0, "foodtrucks.jpg", "Wow this is sooo delicious!!"},
    {1, "concertlight.jpg", "Couldn't be more excited :D"},
    {1, "corvessa.jpg", "CORVESSA IS HERE??" "?!!"},  // split: "??!" is a trigraph
    {1, "concert.jpg", "All of my favorite artists!"},
    {2, "flashmobdancers.jpg", "Join us for some dancing ;)"},
    {2, "flashmob.jpg", "Flashmob!! It's like the movies!!"},
    {3, "looseleaftea.jpg", "David's Tea will be giving out samples."},
    {3, "greentea.jpg", "I feel like a classy lady..."},
    {3, "teaceremony.jpg", "Very elegant and calming"},
    {4, "couplesfireworks.jpg", "Romantic fireworks date! <3"},
    {4, "fireworks2.jpg", "Awesome fireworks! Glad I came :)"},
    {4, "fireworks.jpg", "Boom, boom, BOOM!!"},
    {5, "rainypainting.jpg", "Free tours every 30 minutes."},
    {5, "modernart.jpg", "Modern art is confusing without a guide..."},
    {5, "art.jpg", "Really looking forward to this!"},
    {6, "girlshugs.jpg", "So cheerful! :)"},
    {6, "hugging.jpg", "Actually made me feel better..."},
    {6, "freehugs.jpg", "We just want to give you a hug!!!"},
    {7, "learningdance.jpg", "Fun family event :D"},
    {7, "coupledancing.jpg", "We're beginners but it's fun!"},
    {7, "swingdance.jpg", "Lessons led by the great Vintry!"},
};

// In index order.
constexpr SampleEvent sampleEvents[8] = {
    {"Foodtrucks", 11, 0, 13, 0, 1.1, "Food", 137,
     "Pellam Engineering Center, 475 Via Corlesa, Brisdale, CA 00000",
     "The food trucks are back! Come to the Soma Streat Food Park to check out hundreds of "
     "popular vendors!",
     "foodtrucks.jpg"},
    {"Concert", 20, 0, 22, 30, 5.3, "Music", 30, "Wendle Amphitheatre, Brisdale, CA 00000",
     "Come watch emerging bands and singers perform at a live outdoor concert with free "
     "admission! Rumors say someone more high profile may be performing as well...",
     "concert.jpg"},
    {"Flashmob", 13, 0, 13, 45, 0.4, "Other", 53, "519 Tamrel Mall, Brisdale, CA 00000",
     "Dancers from around the Bay will be meeting at Union Square to perform a dancing "
     "surprise! We’ll end with the Electric Slide so everyone can join in!",
     "flashmob.jpg"},
    {"Tea Ceremony", 13, 0, 14, 30, 1.2, "Culture", 23, "439 Sorvine Dr, Brisdale, CA 00000",
     "Watch the soothing, relaxing, and cultural tea ceremony at Jing’s Tea in Chinatown. "
     "Free tea sampling after the ceremony.",
     "teaceremony.jpg"},
    {"Fireworks", 21, 0, 23, 0, 3.3, "Show", 235, "422 Sorvine Dr, Brisdale, CA 00000",
     "Mix and mingle with a spontaneous fireworks show on Cherry Hill. Come with your friends "
     "and meet new people.",
     "fireworks.jpg"},
    {"Art Tour", 16, 30, 17, 30, 2.1, "Art", 12, "328 Quessel Dr, Brisdale, CA 00000",
     "The de Young Museum will be having complimentary guided tours led by San Francisco "
     "Institute for Arts students. $10 admission to the museum",
     "art.jpg"},
    {"Free Hugs", 14, 20, 15, 0, 0.2, "Other", 73, "459 Sorvine Dr, Brisdale, CA 00000",
     "Everybody needs a little love. Students from Brisdale will be giving out free hugs at "
     "the Pier today. Look for students wearing pink “Hugs 4 All” T-shirts.",
     "freehugs.jpg"},
    {"Swing Dancing", 15, 30, 17, 30, 2.5, "Dance", 29,
     "589 Governor's Ave, Brisdale, CA 00000",
     "Live music and swing! Dance away the night at an outdoor swing festival. Bring a "
     "partner or come alone - dancers of all experience levels are welcome!",
     "swingdance.jpg"},
};

}  // namespace

SampleEvents makeSampleEvents()
{
    SampleEvents events;
    for (EventRef& event : events)
        event = makeEvent();
    return events;
}

void fillSampleCatalogue(const SampleEvents& events)
{
    for (std::size_t index = 0; index < events.size(); ++index) {
        const SampleEvent& values = sampleEvents[index];
        std::vector<CommentRef> comments;
        for (const SampleComment& commentValues : sampleComments) {
            if (commentValues.event != index)
                continue;
            CommentRef entry = makeComment();
            entry->photo = commentValues.photo;
            entry->text = commentValues.text;
            comments.push_back(std::move(entry));
        }

        Event& event = *events[index];
        event.title = values.title;
        event.startTime = makeTime(values.startHour, values.startMinute);
        event.endTime = makeTime(values.endHour, values.endMinute);
        event.distance = values.distance;
        event.type = values.type;
        event.people = values.people;
        event.address = values.address;
        event.description = values.description;
        event.photolink = values.photolink;
        event.comments = std::move(comments);
        event.index = static_cast<std::int64_t>(index);
    }
}

void placeSampleCatalogue(const SampleEvents& events)
{
    if (eventListLoaded())
        return;
    eventList().assign(events.begin(), events.end());
    eventListLoaded() = true;
}

}  // namespace vantelo
