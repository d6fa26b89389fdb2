/*
 * Drives the directions screen: a table of ten fixed turn lines, the current event's address in a
 * read-only field, and four travel-mode buttons whose three tips each are paged by left and right
 * swipes. The constructor fills the lists and icons, connectOutlets binds the scene's widgets and
 * sets up the table, page indicator and buttons, and viewDidLoad adds the swipe recognizers and
 * shows walk's first tip. Mode buttons and swipes share arrayCounter and currentArray, which
 * showTip draws into the label and indicator together. The route-map segue sets route on the map
 * screen it leads to.
 */
#include "map/screens/DirectionsDetails.h"

#include "events/model/EventStore.h"
#include "map/TipPaging.h"
#include "map/screens/MapViewController.h"
#include "platform/Log.h"
#include "platform/ui/Builder.h"
#include "platform/ui/View.h"

namespace vantelo {

namespace {

// The row of the turn list: the platform's plain cell with its detail label
// on the right.
constexpr const char* directionsCellXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<interface>
  <requires lib="gtk" version="4.0"/>
  <object class="GtkBox" id="cell">
    <property name="spacing">12</property>
    <property name="margin-top">10</property>
    <property name="margin-bottom">10</property>
    <property name="margin-start">12</property>
    <property name="margin-end">12</property>
    <child>
      <object class="GtkLabel" id="textLabel">
        <property name="hexpand">true</property>
        <property name="xalign">0</property>
        <property name="wrap">true</property>
        <property name="wrap-mode">word-char</property>
      </object>
    </child>
    <child>
      <object class="GtkLabel" id="detailTextLabel">
        <property name="xalign">1</property>
        <style>
          <class name="dim-label"/>
        </style>
      </object>
    </child>
  </object>
</interface>
)";

// Applied in cellForRowAtIndexPath each time a row is filled, whether the cell is new or reused.
constexpr double turnLineFontSize = 11.0;

}  // namespace

// Lets the table build a DirectionsCell from directionsCellXml under reuseIdentifier when there is
// none to reuse.
ui::CellPrototype DirectionsCell::prototype()
{
    return {reuseIdentifier, "", directionsCellXml, [] { return std::make_unique<DirectionsCell>(); }};
}

void DirectionsCell::connectOutlets(const Glib::RefPtr<Gtk::Builder>& builder)
{
    // These names must match the ids in directionsCellXml.
    textLabel = ui::getWidget<Gtk::Label>(builder, "textLabel");
    detailTextLabel = ui::getWidget<Gtk::Label>(builder, "detailTextLabel");
}

// One travel mode as member pointers to its button, tips and selected icon, plus the word printed;
// lets chooseMode serve all four buttons with one body.
struct DirectionsDetails::Mode {
    Gtk::Button* DirectionsDetails::*button;
    std::vector<std::string> DirectionsDetails::*tips;
    platform::Image DirectionsDetails::*selectedIcon;
    const char* word;
};

DirectionsDetails::DirectionsDetails()
{
    // The table's rows: fixed text, not taken from any route.
    addressArray = {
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
    // Read once here, empty when there is no current event; viewDidLoad shows this value in
    // finalAddress.
    address = currentEvent() ? currentEvent()->address : std::string();
    locationManager_ = platform::makeLocationManager();
    // Tip page shown, 0 to 2; starts at 0 with walk's tips, which viewDidLoad shows.
    arrayCounter = 0;
    walkArray = {
        "Pedestrians often use sky bridges.",
        "Police strictly enforce jaywalking laws.",
        "Sidewalks often only fit on person across.",
    };
    currentArray = walkArray;
    bikeArray = {
        "Bike lanes can fit up to three bikers.",
        "Drunk biking can lead to a BUI.",
        "Bike rental stands are common in the city.",
    };
    publicArray = {
        "Bus tickets can be bought at drug stores.",
        "Trolleys become packed from 5pm-7pm.",
        "Subways stop running at 2am.",
    };
    driveArray = {
        "Rush hour is from 4pm-7pm on weekdays.",
        "Beware of taxi drivers who cheat tourists.",
        "Roundabouts are extremely common.",
    };
    // Blue icons mark unselected modes, orange the chosen one; see resetImages and chooseMode.
    blueWalk = platform::Image::named("blue walk icon.png");
    blueBike = platform::Image::named("blue bike icon.png");
    bluePublic = platform::Image::named("blue rounded trolley.png");
    blueDrive = platform::Image::named("blue car icon.png");
    orangeWalk = platform::Image::named("orange walk icon.png");
    orangeBike = platform::Image::named("orange bike icon.png");
    orangePublic = platform::Image::named("orange rounded trolley.png");
    orangeDrive = platform::Image::named("orange car icon.png");

    // The action does nothing beyond letting an unwind land on this screen.
    addUnwindAction("cancelToDirectionsDetailViewController:",
                    [this](ui::Segue& segue) { cancelToDirectionsDetailViewController(segue); });
}

void DirectionsDetails::connectOutlets(ui::Scene& scene)
{
    inputStartAddress = &scene.adapter<ui::TextField, Gtk::Entry>("inputStartAddress");
    finalAddress = &scene.adapter<ui::TextField, Gtk::Entry>("finalAddress");
    infoSwipe = scene.widget<Gtk::Widget>("infoSwipe");
    tipLabel = scene.widget<Gtk::Label>("tipLabel");
    pageIndicator = &scene.adapter<ui::PageControl, Gtk::Box>("pageIndicator");
    walk = scene.widget<Gtk::Button>("walk");
    bike = scene.widget<Gtk::Button>("bike");
    public_ = scene.widget<Gtk::Button>("public");
    drive = scene.widget<Gtk::Button>("drive");
    directionsTable = &scene.tableView("directionsTable");

    // What the scene sets up: the table's data source, the tips' three pages
    // from the first, and the buttons' actions.
    directionsTable->setDataSource(this);
    pageIndicator->setPageName("Tip");
    // Three pages agrees with the wrap values in tipPageAfterSwipe, which does not read this
    // count.
    pageIndicator->setNumberOfPages(tipPageCount);
    pageIndicator->setCurrentPage(0);
    // track_obj drops each click connection when this screen is destroyed, so a late click never
    // calls into it.
    const auto tapped = [this](void (DirectionsDetails::*action)(const ui::Sender&), Gtk::Button* button) {
        button->signal_clicked().connect(sigc::track_obj(
            [this, action, button] { (this->*action)(ui::Sender(static_cast<Gtk::Widget*>(button))); }, *this));
    };
    tapped(&DirectionsDetails::walkSet, walk);
    tapped(&DirectionsDetails::bikeSet, bike);
    tapped(&DirectionsDetails::publicSet, public_);
    tapped(&DirectionsDetails::driveSet, drive);
}

void DirectionsDetails::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    platform::printLine(currentEvent() ? currentEvent()->title : std::string());
    // Each recognizer takes one direction; both call handleSwipes, which reads the sender's
    // direction to choose the step.
    auto swipeLeft = std::make_shared<ui::SwipeGestureRecognizer>(sigc::mem_fun(*this, &DirectionsDetails::handleSwipes));
    auto swipeRight =
        std::make_shared<ui::SwipeGestureRecognizer>(sigc::mem_fun(*this, &DirectionsDetails::handleSwipes));
    swipeLeft->setDirection(platform::SwipeDirection::left);
    swipeRight->setDirection(platform::SwipeDirection::right);
    // Matches arrayCounter 0 and walk as currentArray, both set in the constructor.
    tipLabel->set_text(walkArray.at(0));
    ui::addGestureRecognizer(view(), swipeLeft);
    ui::addGestureRecognizer(view(), swipeRight);
    finalAddress->setDelegate(this);
    // The field only shows the event's address; the user cannot edit it.
    ui::setUserInteractionEnabled(finalAddress->widget(), false);
    finalAddress->setText(address);
    platform::printLine(address);
}

std::int64_t DirectionsDetails::numberOfRowsInSection(ui::TableView&, std::int64_t)
{
    // Ten rows, whatever the section.
    return static_cast<std::int64_t>(addressArray.size());
}

ui::TableViewCell& DirectionsDetails::cellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    auto& cell = tableView.dequeueReusableCell<DirectionsCell>(DirectionsCell::reuseIdentifier, indexPath);
    // A cell without its label is returned unfilled.
    if (cell.textLabel) {
        // The row indexes addressArray directly; at() throws for a row outside the ten lines.
        cell.textLabel->set_text(addressArray.at(static_cast<std::size_t>(indexPath.row)));
        ui::setFont(*cell.textLabel, ui::Font::systemFontOfSize(turnLineFontSize));
    }
    return cell;
}

void DirectionsDetails::resetImages()
{
    ui::setButtonImage(*walk, blueWalk);
    ui::setButtonImage(*bike, blueBike);
    ui::setButtonImage(*public_, bluePublic);
    ui::setButtonImage(*drive, blueDrive);
}

// Resets all four icons to blue before marking the chosen one orange, so only one orange icon
// shows after any choice. Choosing a mode, even the current one again, goes back to page 0.
void DirectionsDetails::chooseMode(const Mode& mode)
{
    resetImages();
    ui::setButtonImage(*(this->*mode.button), this->*mode.selectedIcon);
    currentArray = this->*mode.tips;
    arrayCounter = 0;
    showTip();
    platform::printLine(mode.word);
}

void DirectionsDetails::walkSet(const ui::Sender&)
{
    chooseMode({&DirectionsDetails::walk, &DirectionsDetails::walkArray, &DirectionsDetails::orangeWalk, "walk"});
}

void DirectionsDetails::bikeSet(const ui::Sender&)
{
    chooseMode({&DirectionsDetails::bike, &DirectionsDetails::bikeArray, &DirectionsDetails::orangeBike, "bike"});
}

void DirectionsDetails::publicSet(const ui::Sender&)
{
    chooseMode(
        {&DirectionsDetails::public_, &DirectionsDetails::publicArray, &DirectionsDetails::orangePublic, "public"});
}

void DirectionsDetails::driveSet(const ui::Sender&)
{
    chooseMode({&DirectionsDetails::drive, &DirectionsDetails::driveArray, &DirectionsDetails::orangeDrive, "drive"});
}

void DirectionsDetails::showTip()
{
    pageIndicator->setCurrentPage(arrayCounter);
    tipLabel->set_text(currentArray.at(static_cast<std::size_t>(arrayCounter)));
}

void DirectionsDetails::handleSwipes(ui::SwipeGestureRecognizer& sender)
{
    // Page 2 with a left swipe gives 0; page 0 with a right swipe gives 2; any other direction
    // gives the same page, and nothing is redrawn.
    const std::int64_t page = tipPageAfterSwipe(arrayCounter, sender.direction());
    if (page == arrayCounter)
        return;
    arrayCounter = page;
    showTip();
}

void DirectionsDetails::prepareForSegue(ui::Segue& segue, const ui::Sender&)
{
    // A segue without an identifier is ignored.
    if (!segue.identifier())
        return;
    // Only the route-map segue acts, and only when its destination is a MapViewController.
    if (segue.hasIdentifier("RouteMapSegue")) {
        if (auto map = ui::handOverDestination<MapViewController>(segue))
            map->route = true;
    }
}

void DirectionsDetails::cancelToDirectionsDetailViewController(ui::Segue& segue) { (void)segue; }

}  // namespace vantelo
