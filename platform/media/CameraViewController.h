#pragma once

#include "platform/GObjectHandle.h"
#include "platform/media/Camera.h"
#include "platform/ui/ViewController.h"

#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/picture.h>

#include <functional>

namespace vantelo::ui {

// The camera picker's page: the live picture and a shutter button, with
// Cancel in the bar. It reports one picture or a cancel, each later on the
// main thread, outside the page's own signal handlers. A camera that fails
// (busy, unplugged, no frames) is a cancel, and so is closing its window.
class CameraViewController : public ViewController {
public:
    explicit CameraViewController(platform::CameraCapture::Options options);
    ~CameraViewController() override;

    std::function<void(const platform::Image& picture)> photoTaken;
    std::function<void()> cancelled;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // Lets the device go; the page reports nothing more.
    void stopCamera();

    Gtk::Picture& preview() { return *preview_; }
    Gtk::Button& shutterButton() { return *shutterButton_; }
    Gtk::Button& cancelButton() { return *cancelButton_; }
    Gtk::Label& statusLabel() { return *statusLabel_; }

protected:
    void connectOutlets(Scene& scene) override;

private:
    void frameArrived(const platform::Image& frame);
    void cameraFailed();
    void shutterPressed();
    void cancelPressed();
    void rootChanged();
    // Reports once, from an idle callback.
    void finish(std::function<void(const std::shared_ptr<CameraViewController>&)> report);

    platform::CameraCapture capture_;
    Gtk::Picture* preview_ = nullptr;
    Gtk::Button* shutterButton_ = nullptr;
    Gtk::Button* cancelButton_ = nullptr;
    Gtk::Label* statusLabel_ = nullptr;
    platform::SignalConnection rootSignal_;
    platform::SignalConnection closeSignal_;
    bool finished_ = false;
};

}  // namespace vantelo::ui
