#pragma once

// What the screen tests that go through the event list read back from it.

#include "events/screens/EventCell.h"
#include "events/screens/EventViewController.h"
#include "platform/ScreenTesting.h"

#include <string>
#include <vector>

namespace vantelo::testing {

using Titles = std::vector<std::string>;

// The sample events in the list's order at launch.
inline const Titles byStartTime = {"Foodtrucks", "Flashmob", "Tea Ceremony", "Free Hugs",
                                   "Swing Dancing", "Art Tour", "Concert", "Fireworks"};

// The titles that the list's rows show, in row order (each row checked as
// shownCells checks it).
inline Titles shownTitles(const EventViewController& list)
{
    Titles titles;
    for (ui::TableViewCell* cell : shownCells(*list.tableView))
        titles.push_back(dynamic_cast<EventCell&>(*cell).eventNameLabel->get_text());
    return titles;
}

}  // namespace vantelo::testing
