#pragma once

#include "events/model/Event.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/Slider.h"
#include "platform/ui/StaticTableView.h"
#include "platform/ui/Switch.h"
#include "platform/ui/ViewController.h"

#include <gtkmm/label.h>

#include <array>
#include <optional>
#include <vector>

namespace vantelo {

// The filter screen: a static table with the time window (each time row
// opens its picker inline, below it), the maximum distance and one switch
// per category. It gets the list's filter on "FilterSegue" and hands the
// edited one back on the unwind "saveSettings".
class FilterViewController : public ui::ViewController, public ui::StaticTableViewDelegate {
public:
    std::vector<EventRef> allEvents;  // nothing reads or sets it

    // Outlets: absent until the scene loads. Section 0 of the table holds the
    // start-time row, its picker, the end-time row and its picker, in that order.
    ui::StaticTableView* filterView = nullptr;
    Gtk::Label* startTimeDetail = nullptr;
    ui::DatePicker* startTimePicker = nullptr;
    Gtk::Label* endTimeDetail = nullptr;
    ui::DatePicker* endTimePicker = nullptr;
    ui::Slider* distanceSlider = nullptr;
    Gtk::Label* distanceLabel = nullptr;
    // Tags 0 to 6, in category order.
    ui::Switch* artSwitch = nullptr;
    ui::Switch* cultureSwitch = nullptr;
    ui::Switch* danceSwitch = nullptr;
    ui::Switch* foodSwitch = nullptr;
    ui::Switch* musicSwitch = nullptr;
    ui::Switch* otherSwitch = nullptr;
    ui::Switch* showSwitch = nullptr;

    // In from the list; out, from the controls, only when saving. Only
    // `categories` follows the controls while the screen is open.
    std::optional<Date> startTime;
    std::optional<Date> endTime;
    std::optional<double> distance;
    std::vector<bool> categories;

    bool startTimePickerHidden = true;
    bool endTimePickerHidden = true;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void prepareForSegue(ui::Segue& segue, const ui::Sender& sender) override;

    void startTimePickerChanged();
    void endTimePickerChanged();

    double heightForRowAtIndexPath(ui::StaticTableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::StaticTableView& tableView, const ui::IndexPath& indexPath) override;
    void toggleStartTimePicker();
    void toggleEndTimePicker();

    void startTimePickerValue(ui::DatePicker& sender);
    void endTimePickerValue(ui::DatePicker& sender);
    void distanceSliderValueChanged(ui::Slider& sender);
    void switchPressed(ui::Switch& sender);

    // The seven switches, artSwitch first: a switch's place is its category's.
    std::array<ui::Switch*, 7> categorySwitches() const;

protected:
    void connectOutlets(ui::Scene& scene) override;
};

}  // namespace vantelo
