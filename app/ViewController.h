#pragma once

#include "platform/ui/ViewController.h"

namespace vantelo {

// A controller without behaviour of its own, for scenes that need none.
class ViewController : public ui::ViewController {
public:
    void viewDidLoad() override { ui::ViewController::viewDidLoad(); }
    void didReceiveMemoryWarning() override { ui::ViewController::didReceiveMemoryWarning(); }
};

}  // namespace vantelo
