#pragma once

#include "events/model/EventFilter.h"
#include "events/model/SampleCatalogue.h"
#include "events/screens/AddNewEventControllerDelegate.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

#include <gtkmm/button.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vantelo {

// The event list: the events of the store that pass the filter, in the
// chosen order, with the sort picker and the random event.
class EventViewController : public ui::ViewController,
                            public ui::TableViewDataSource,
                            public ui::TableViewDelegate,
                            public ui::PickerViewDataSource,
                            public ui::PickerViewDelegate,
                            public AddNewEventControllerDelegate {
public:
    EventViewController();

    // Outlets: absent until the scene loads.
    ui::PickerView* sortPicker = nullptr;
    ui::TableView* tableView = nullptr;
    ui::BarButtonItem* sortButton = nullptr;
    ui::BarButtonItem* filterButton = nullptr;
    Gtk::Button* doneSortButton = nullptr;
    ui::BarButtonItem* newEventButton = nullptr;
    ui::BarButtonItem* randomEventButton = nullptr;

    // The events shown: the screen's own list of the store's shared events.
    std::vector<EventRef> myEvents;
    // This screen's eight sample events; they become the store only on the
    // run's first load of a list screen.
    const SampleEvents sampleEvents;
    std::vector<std::string> sortPickerData;
    // 0 start time, 1 distance, 2 type; anything else leaves store order.
    std::int64_t nextSort = 0;
    std::optional<Date> filterStartTime;
    std::optional<Date> filterEndTime;
    std::optional<double> filterDistance;
    std::vector<bool> filterCategories;
    bool randomEventFlag = false;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void prepareForSegue(ui::Segue& segue, const ui::Sender& sender) override;
    // The unwinds from the filter screen: Save copies its filter and
    // rebuilds the list; Cancel keeps the filter as it was.
    void saveSettingView(ui::Segue& segue);
    void cancelSettingView(ui::Segue& segue);

    std::int64_t numberOfRowsInSection(ui::TableView& table, std::int64_t section) override;
    ui::TableViewCell& cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

    std::int64_t numberOfComponentsInPickerView(ui::PickerView& picker) override;
    std::int64_t numberOfRowsInComponent(ui::PickerView& picker, std::int64_t component) override;
    std::optional<ui::AttributedString> attributedTitleForRow(ui::PickerView& picker, std::int64_t row,
                                                              std::int64_t component) override;
    void didSelectRow(ui::PickerView& picker, std::int64_t row, std::int64_t component) override;

    void sortButtonPressed();
    void doneSortButtonPressed();
    void selectRandEvent(const ui::Sender& sender);
    void didPostEvent(AddNewEventController& controller, const EventRef& event) override;

    // Rebuilds myEvents from the store with the filter and the sort order,
    // then posts the table reload to the main queue.
    void reloadEventList();
    EventFilterValues filterValues() const;

protected:
    void connectOutlets(ui::Scene& scene) override;

private:
    void postTableReload();
};

}  // namespace vantelo
