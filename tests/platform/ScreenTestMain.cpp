#include "platform/ScreenTesting.h"

#include "platform/ui/Styles.h"

#include <adwaita.h>
#include <gtest/gtest.h>
#include <gtkmm/init.h>
#include <gtkmm/settings.h>

namespace vantelo::testing {

void initGtk()
{
    static bool initialised = false;
    if (initialised)
        return;
    ASSERT_TRUE(gtk_init_check()) << "no display: run screen tests under xvfb-run";
    Gtk::init_gtkmm_internals();
    adw_init();
    Gtk::Settings::get_default()->property_gtk_enable_animations() = false;
    ui::installLayerStyles();
    initialised = true;
}

void settle()
{
    for (int round = 0; round < 1000; ++round) {
        bool worked = platform::MainQueue::main().drain() > 0;
        while (g_main_context_pending(nullptr)) {
            g_main_context_iteration(nullptr, FALSE);
            worked = true;
        }
        if (!worked && platform::MainQueue::main().pending() == 0)
            return;
    }
}

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return condition();
        settle();
        g_usleep(2000);
    }
    return true;
}

void tap(Gtk::Button& button) { g_signal_emit_by_name(button.gobj(), "clicked"); }

void tap(Gtk::ListBoxRow& row) { row.activate(); }

ScreenHost::ScreenHost(std::shared_ptr<ui::ViewController> root, int width, int height)
{
    window_.set_default_size(width, height);
    navigation_ = std::make_unique<ui::NavigationController>(std::move(root));
    window_.set_child(navigation_->widget());
    navigation_->viewWillAppear(false);
    window_.present();
    waitUntil([this] { return window_.get_mapped(); });
}

ScreenHost::~ScreenHost()
{
    window_.unset_child();
    navigation_.reset();
    settle();
}

}  // namespace vantelo::testing

namespace {

class GtkEnvironment : public ::testing::Environment {
public:
    void SetUp() override { vantelo::testing::initGtk(); }
};

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new GtkEnvironment);
    return RUN_ALL_TESTS();
}
