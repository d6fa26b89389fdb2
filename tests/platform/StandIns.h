#pragma once

// Stand-in scenes for tests of the layer: controllers that record what the
// layer does to them, in order.

#include "platform/ui/ViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace vantelo::testing {

using Journal = std::vector<std::string>;

class RecordingController : public ui::ViewController {
public:
    RecordingController(std::string name, std::shared_ptr<Journal> journal)
        : name_(std::move(name)), journal_(std::move(journal))
    {
        record("created");
    }

    void viewDidLoad() override { record("viewDidLoad"); }
    void viewWillAppear(bool) override { record("viewWillAppear"); }

    // Hands a value over on "handOver" only, as the app's screens compare
    // identifiers: whole and exact.
    void prepareForSegue(ui::Segue& segue, const ui::Sender& sender) override
    {
        record("prepare " + segue.identifier().value_or("(none)"));
        lastSender = sender;
        lastSegueSource = segue.source().get();
        if (segue.hasIdentifier("handOver"))
            if (auto destination = segue.destinationAs<RecordingController>())
                destination->received = "handed over by " + name_;
    }

    void offerUnwindAction(const std::string& action)
    {
        addUnwindAction(action, [this, action](ui::Segue& segue) {
            record("unwind " + action + " from " + segue.sourceAs<RecordingController>()->name());
        });
    }

    const std::string& name() const { return name_; }

    std::string received;
    ui::Sender lastSender;
    ui::ViewController* lastSegueSource = nullptr;

private:
    void record(const std::string& what) { journal_->push_back(name_ + " " + what); }

    std::string name_;
    std::shared_ptr<Journal> journal_;
};

}  // namespace vantelo::testing
