/*
 * Edits the event list's filter. The presenting list sets startTime, endTime, distance and
 * categories before the view loads. viewDidLoad puts those values, with fallbacks, into the
 * pickers, slider and switches, then tags each switch with its category index. While the screen is
 * open, only categories follows the controls; the time labels and distance label just echo their
 * controls. On "saveSettings", prepareForSegue reads every control back into the four fields for
 * the list's unwind to copy. Opening and closing the time rows uses the shared inline-picker
 * helpers with the two hidden flags.
 */
#include "events/screens/FilterViewController.h"

#include "events/model/DistanceText.h"
#include "events/model/FilterSettings.h"
#include "events/model/TimeHelpers.h"
#include "events/screens/InlineTimePickers.h"
#include "platform/ui/NavigationController.h"

namespace vantelo {

namespace {
// Section 0 holds the start-time row, its picker, the end-time row and its picker.
constexpr std::int64_t timeSection = 0;
}  // namespace

void FilterViewController::connectOutlets(ui::Scene& scene)
{
    filterView = &scene.adapter<ui::StaticTableView, Gtk::Widget>("filterView");
    startTimeDetail = scene.widget<Gtk::Label>("startTimeDetail");
    startTimePicker = &scene.adapter<ui::DatePicker, Gtk::Box>("startTimePicker");
    endTimeDetail = scene.widget<Gtk::Label>("endTimeDetail");
    endTimePicker = &scene.adapter<ui::DatePicker, Gtk::Box>("endTimePicker");
    distanceSlider = &scene.adapter<ui::Slider, Gtk::Scale>("distanceSlider");
    distanceLabel = scene.widget<Gtk::Label>("distanceLabel");
    artSwitch = &scene.adapter<ui::Switch, Gtk::Switch>("artSwitch");
    cultureSwitch = &scene.adapter<ui::Switch, Gtk::Switch>("cultureSwitch");
    danceSwitch = &scene.adapter<ui::Switch, Gtk::Switch>("danceSwitch");
    foodSwitch = &scene.adapter<ui::Switch, Gtk::Switch>("foodSwitch");
    musicSwitch = &scene.adapter<ui::Switch, Gtk::Switch>("musicSwitch");
    otherSwitch = &scene.adapter<ui::Switch, Gtk::Switch>("otherSwitch");
    showSwitch = &scene.adapter<ui::Switch, Gtk::Switch>("showSwitch");

    startTimePicker->setAccessibilityLabel("Start time");
    endTimePicker->setAccessibilityLabel("End time");

    startTimePicker->signalValueChanged().connect(sigc::mem_fun(*this, &FilterViewController::startTimePickerValue));
    endTimePicker->signalValueChanged().connect(sigc::mem_fun(*this, &FilterViewController::endTimePickerValue));
    distanceSlider->signalValueChanged().connect(
        sigc::mem_fun(*this, &FilterViewController::distanceSliderValueChanged));
    // All seven switches share one handler, and the tag set in viewDidLoad tells them apart.
    for (ui::Switch* categorySwitch : categorySwitches())
        categorySwitch->signalValueChanged().connect(sigc::mem_fun(*this, &FilterViewController::switchPressed));
}

std::array<ui::Switch*, 7> FilterViewController::categorySwitches() const
{
    // This order must match the category indices of `categories`, because tags and flags are both
    // positions in this array.
    return {artSwitch, cultureSwitch, danceSwitch, foodSwitch, musicSwitch, otherSwitch, showSwitch};
}

void FilterViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    filterView->setDelegate(this);

    // The list always hands a complete filter; anything missing shows as the
    // list's first filter instead of leaving a control without a value.
    const EventFilterValues shown = withFirstLoadFallbacks({startTime, endTime, distance, categories});
    // These dereferences rely on withFirstLoadFallbacks filling every field.
    startTimePicker->setDate(*shown.startTime);
    endTimePicker->setDate(*shown.endTime);
    // The detail labels are filled here as well, so they show the dates before any picker changes.
    startTimePickerChanged();
    endTimePickerChanged();

    distanceSlider->setValue(static_cast<float>(*shown.distance));
    // The value exactly as the slider holds it; only a move rounds the label.
    distanceLabel->set_text(milesText(distanceSlider->value()));

    const auto switches = categorySwitches();
    // Tags are assigned in a separate loop before any setOn, so if setOn emits its change signal,
    // switchPressed already sees the right tag.
    for (std::size_t tag = 0; tag < switches.size(); ++tag)
        switches[tag]->setTag(static_cast<std::int64_t>(tag));
    for (std::size_t tag = 0; tag < switches.size(); ++tag)
        switches[tag]->setOn(shown.categories[tag]);
}

void FilterViewController::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    // Cancel stands where the back button would: it leaves the same way and
    // says what happens to the changes, and a phone's bar has no room for both.
    if (ui::NavigationController* navigation = navigationController())
        if (Gtk::Button* back = navigation->backButton(*this))
            back->set_visible(false);
}

void FilterViewController::startTimePickerChanged()
{
    // The label shows the picker's date in short time form.
    startTimeDetail->set_text(shortTimeText(startTimePicker->date()));
}

void FilterViewController::endTimePickerChanged() { endTimeDetail->set_text(shortTimeText(endTimePicker->date())); }

double FilterViewController::heightForRowAtIndexPath(ui::StaticTableView& tableView, const ui::IndexPath& indexPath)
{
    // Only the row of a closed picker collapses to zero height; every other row keeps the table's
    // default height.
    if (isClosedPickerRow(indexPath, timeSection, startTimePickerHidden, endTimePickerHidden))
        return 0.0;
    return ui::StaticTableViewDelegate::heightForRowAtIndexPath(tableView, indexPath);
}

void FilterViewController::didSelectRowAtIndexPath(ui::StaticTableView& tableView, const ui::IndexPath& indexPath)
{
    // The shared helper decides which pickers to toggle, calls this screen's toggle methods, and
    // then deselects the row.
    tapRowWithInlinePickers(*this, tableView, indexPath, timeSection);
}

void FilterViewController::toggleStartTimePicker()
{
    // The flag is flipped first so that pickerRowsChanged, and the heights it causes the table to
    // ask for again, see the new state.
    startTimePickerHidden = !startTimePickerHidden;
    pickerRowsChanged(*filterView, timeSection, startTimePickerHidden, endTimePickerHidden);
}

void FilterViewController::toggleEndTimePicker()
{
    endTimePickerHidden = !endTimePickerHidden;
    pickerRowsChanged(*filterView, timeSection, startTimePickerHidden, endTimePickerHidden);
}

void FilterViewController::startTimePickerValue(ui::DatePicker&) { startTimePickerChanged(); }

void FilterViewController::endTimePickerValue(ui::DatePicker&) { endTimePickerChanged(); }

void FilterViewController::distanceSliderValueChanged(ui::Slider& sender)
{
    // A slider move shows a rounded value, while viewDidLoad shows the exact one.
    distanceLabel->set_text(roundedMilesText(sender.value()));
}

void FilterViewController::switchPressed(ui::Switch& sender)
{
    // The flag follows the switch of the sender's category, whichever
    // control sent it; a tag of no category changes nothing.
    const std::int64_t tag = sender.tag();
    const auto switches = categorySwitches();
    if (tag < 0 || tag >= static_cast<std::int64_t>(switches.size()))
        return;
    // The flag takes the state of the switch at the tag's position, not the sender's own state.
    setCategoryFlag(categories, tag, switches[static_cast<std::size_t>(tag)]->isOn());
}

void FilterViewController::prepareForSegue(ui::Segue& segue, const ui::Sender& sender)
{
    (void)sender;
    // Any other segue, Cancel included, leaves the four fields as they arrived.
    if (!segue.hasIdentifier("saveSettings"))
        return;
    startTime = startTimePicker->date();
    endTime = endTimePicker->date();
    // The slider holds a float, which is widened back to double here.
    distance = static_cast<double>(distanceSlider->value());
    // The flags are rebuilt in switch order, so there are always seven, one per category.
    categories.clear();
    for (ui::Switch* categorySwitch : categorySwitches())
        categories.push_back(categorySwitch->isOn());
}

}  // namespace vantelo
