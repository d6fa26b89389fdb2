#pragma once

#include "platform/Image.h"
#include "platform/location/LocationManager.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vantelo {

// A row of the turn list: a line of text (and a detail label that the list
// leaves empty).
class DirectionsCell : public ui::TableViewCell {
public:
    static constexpr const char* reuseIdentifier = "DirectionsCell";
    static ui::CellPrototype prototype();

    Gtk::Label* textLabel = nullptr;
    Gtk::Label* detailTextLabel = nullptr;

protected:
    void connectOutlets(const Glib::RefPtr<Gtk::Builder>& builder) override;
};

// The directions screen: the destination address, the fixed turn list, the
// four travel modes with three tips each (paged by swipes, with a page
// indicator) and the way on to the map in route mode.
//
// `address` is read from the event in focus when the screen is created; the
// details screen then hands over the address it shows.
class DirectionsDetails : public ui::ViewController,
                          public ui::TableViewDataSource,
                          public ui::TextFieldDelegate,
                          public platform::LocationManagerDelegate {
public:
    DirectionsDetails();

    // Outlets: absent until the scene loads.
    ui::TextField* inputStartAddress = nullptr;
    ui::TextField* finalAddress = nullptr;
    Gtk::Widget* infoSwipe = nullptr;
    Gtk::Label* tipLabel = nullptr;
    ui::PageControl* pageIndicator = nullptr;
    Gtk::Button* walk = nullptr;
    Gtk::Button* bike = nullptr;
    Gtk::Button* public_ = nullptr;  // the public transport button ("public" in the scene)
    Gtk::Button* drive = nullptr;
    ui::TableView* directionsTable = nullptr;

    std::vector<std::string> addressArray;
    std::string address;
    // Created with the screen; never configured or started.
    const std::shared_ptr<platform::LocationManager>& locationManager() const { return locationManager_; }
    // The tip shown, always 0, 1 or 2.
    std::int64_t arrayCounter = 0;
    std::vector<std::string> currentArray;
    std::vector<std::string> walkArray;
    std::vector<std::string> bikeArray;
    std::vector<std::string> publicArray;
    std::vector<std::string> driveArray;
    platform::Image blueWalk;
    platform::Image blueBike;
    platform::Image bluePublic;
    platform::Image blueDrive;
    platform::Image orangeWalk;
    platform::Image orangeBike;
    platform::Image orangePublic;
    platform::Image orangeDrive;

    std::int64_t numberOfRowsInSection(ui::TableView& tableView, std::int64_t section) override;
    ui::TableViewCell& cellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    void resetImages();
    void walkSet(const ui::Sender& sender);
    void bikeSet(const ui::Sender& sender);
    void publicSet(const ui::Sender& sender);
    void driveSet(const ui::Sender& sender);
    void handleSwipes(ui::SwipeGestureRecognizer& sender);
    void viewDidLoad() override;
    void prepareForSegue(ui::Segue& segue, const ui::Sender& sender) override;
    // The way back here from the map: changes nothing.
    void cancelToDirectionsDetailViewController(ui::Segue& segue);

protected:
    void connectOutlets(ui::Scene& scene) override;

private:
    struct Mode;
    void chooseMode(const Mode& mode);
    void showTip();

    std::shared_ptr<platform::LocationManager> locationManager_;
};

}  // namespace vantelo
