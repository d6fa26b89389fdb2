/*
 * Tests storyboard segues against a live navigation stack. The fixture builds scenes A, B and C,
 * whose controllers log lifecycle calls to a shared journal, and hosts A in a ScreenHost. Each
 * test then performs segues, taps, unwinds or swipes, calls settle so queued work lands, and
 * compares the journal lines and the stack with the expected ones.
 */
#include "platform/ScreenTesting.h"
#include "platform/StandIns.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"

#include <adwaita.h>
#include <algorithm>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vantelo::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Scene A has a button that starts a segue without an identifier; B can go
// back to A by an unwind segue.
constexpr const char* sceneWithButton = R"(<interface>
  <object class="GtkBox" id="view">
    <child><object class="GtkButton" id="nextButton"><property name="label">Next</property></object></child>
  </object>
</interface>)";

class StoryboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fresh journal per test keeps the log lines from leaking between tests.
        journal = std::make_shared<Journal>();
        storyboard = ui::Storyboard::create();
        for (const char* name : {"A", "B", "C"}) {
            ui::SceneDescription scene;
            scene.identifier = name;
            scene.title = std::string("Scene ") + name;
            // Each instantiation makes a new controller that logs "<name> created" into this
            // fixture's journal.
            scene.makeController = [this, name] { return std::make_shared<RecordingController>(name, journal); };
            // Only A has widgets, which gives it the nextButton that the segue without an
            // identifier is bound to.
            if (std::string(name) == "A")
                scene.uiXml = sceneWithButton;
            storyboard->addScene(scene);
        }
        storyboard->addSegue({"A", "next", ui::SegueKind::Push, "B", "", ""});
        storyboard->addSegue({"A", "handOver", ui::SegueKind::Push, "B", "", ""});
        // This differs from "handOver" only in case, to show that identifiers match exactly.
        storyboard->addSegue({"A", "HandOver", ui::SegueKind::Push, "B", "", ""});
        // No identifier, tied to the widget nextButton, so only a tap can start this segue.
        storyboard->addSegue({"A", std::nullopt, ui::SegueKind::Push, "B", "", "nextButton"});
        storyboard->addSegue({"A", "present", ui::SegueKind::Modal, "C", "", ""});
        // The unwind segues of B and C both target the action "unwindToA:", which a controller
        // must offer for them to run.
        storyboard->addSegue({"B", "back", ui::SegueKind::Unwind, "", "unwindToA:", ""});
        storyboard->addSegue({"C", "back", ui::SegueKind::Unwind, "", "unwindToA:", ""});

        // The cast yields null if the scene's controller is not a RecordingController.
        root = instantiate<RecordingController>(*storyboard, "A");
        host = std::make_unique<ScreenHost>(root);
        settle();
        // Clearing drops A's own creation and appearance, so tests see only their own calls.
        journal->clear();
    }

    // The window and stack go inside TearDown, before the storyboard and root are released.
    void TearDown() override { host.reset(); }

    RecordingController* top() const
    {
        // This is null when the top controller is of another class.
        return dynamic_cast<RecordingController*>(host->navigation().topViewController());
    }

    std::shared_ptr<Journal> journal;
    std::shared_ptr<ui::Storyboard> storyboard;
    std::shared_ptr<RecordingController> root;
    std::unique_ptr<ScreenHost> host;
};

TEST_F(StoryboardTest, SegueCreatesThenPreparesThenLoadsThenShows)
{
    ASSERT_TRUE(root->performSegueWithIdentifier("next"));
    settle();

    // The destination is created and the source prepares before the destination's view loads.
    EXPECT_THAT(*journal, ElementsAre("B created", "A prepare next", "B viewDidLoad", "B viewWillAppear"));
    ASSERT_NE(top(), nullptr);
    EXPECT_EQ(top()->name(), "B");
    EXPECT_EQ(host->navigation().visibleViewController(), top());
    EXPECT_EQ(host->navigation().barTitle(*top()), "Scene B");
    EXPECT_NE(host->navigation().backButton(*top()), nullptr);
    EXPECT_EQ(host->navigation().backButton(*root), nullptr);
}

TEST_F(StoryboardTest, OnlyAnExactIdentifierHandsOver)
{
    struct Case {
        const char* identifier;
        const char* expected;
    };
    // "HandOver" and "next" both reach B, but neither is exactly "handOver", so B receives an
    // empty string.
    for (const Case& c : {Case{"handOver", "handed over by A"}, Case{"HandOver", ""}, Case{"next", ""}}) {
        SCOPED_TRACE(c.identifier);
        ASSERT_TRUE(root->performSegueWithIdentifier(c.identifier));
        settle();
        ASSERT_EQ(top()->name(), "B");
        EXPECT_EQ(top()->received, c.expected);
        // Popping back to A lets each case start from a stack holding only A.
        host->navigation().popViewControllerAnimated(false);
        settle();
    }
}

TEST_F(StoryboardTest, HandOverToAnotherClassGivesNothingAndOneLogLine)
{
    class OtherController : public ui::ViewController {};
    // The destination is deliberately of another class, so the cast inside handOverDestination
    // fails.
    ui::Segue segue("handOver", root, std::make_shared<OtherController>());

    ::testing::internal::CaptureStderr();
    EXPECT_EQ(ui::handOverDestination<RecordingController>(segue), nullptr);
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_THAT(log, HasSubstr("\"handOver\""));
    EXPECT_THAT(log, HasSubstr("RecordingController"));
    // The single newline shows the failed hand-over logs exactly one line.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1);

    ui::Segue toRecording("handOver", root, root);
    // A destination of the right class is returned as-is.
    EXPECT_EQ(ui::handOverDestination<RecordingController>(toRecording), root);
}

TEST_F(StoryboardTest, UnknownIdentifierRunsNothing)
{
    EXPECT_FALSE(root->performSegueWithIdentifier("nowhere"));
    settle();
    EXPECT_TRUE(journal->empty());
    // The stack still holds only A.
    EXPECT_EQ(host->navigation().viewControllers().size(), 1u);
}

TEST_F(StoryboardTest, ButtonStartsItsSegueWithItselfAsSender)
{
    auto* button = root->scene().widget<Gtk::Button>("nextButton");
    tap(*button);
    settle();

    EXPECT_THAT(*journal, ElementsAre("B created", "A prepare (none)", "B viewDidLoad", "B viewWillAppear"));
    EXPECT_EQ(ui::senderAs<Gtk::Button>(root->lastSender), button);
    // The segue from the button has no identifier, so nothing is handed over.
    EXPECT_EQ(top()->received, "");
}

TEST_F(StoryboardTest, UnwindPreparesThenRunsTheActionThenPops)
{
    // A offers the action before the push, so it is on the stack to be found when B unwinds.
    root->offerUnwindAction("unwindToA:");
    root->performSegueWithIdentifier("next");
    settle();
    auto b = std::dynamic_pointer_cast<RecordingController>(host->navigation().viewControllers().back());
    journal->clear();

    ASSERT_TRUE(b->performSegueWithIdentifier("back"));
    settle();

    // The source prepares, A's action runs, and then A reappears.
    EXPECT_THAT(*journal, ElementsAre("B prepare back", "A unwind unwindToA: from B", "A viewWillAppear"));
    EXPECT_EQ(b->lastSegueSource, b.get());
    EXPECT_EQ(host->navigation().viewControllers().size(), 1u);
    // The popped B no longer belongs to a navigation controller.
    EXPECT_EQ(b->navigationController(), nullptr);
}

TEST_F(StoryboardTest, UnwindFromAModalSceneClosesItsWindow)
{
    root->offerUnwindAction("unwindToA:");
    root->performSegueWithIdentifier("present");
    settle();
    auto* presented = dynamic_cast<RecordingController*>(root->presentedViewController());
    ASSERT_NE(presented, nullptr);
    EXPECT_EQ(presented->presentingViewController(), root.get());
    ASSERT_NE(presented->window(), nullptr);
    EXPECT_NE(presented->window(), &host->window());
    journal->clear();

    presented->performSegueWithIdentifier("back");
    settle();

    // Unlike a pop, closing the modal window gives A no viewWillAppear.
    EXPECT_THAT(*journal, ElementsAre("C prepare back", "A unwind unwindToA: from C"));
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(StoryboardTest, UnwindWithoutAnOfferingControllerDoesNothing)
{
    root->performSegueWithIdentifier("next");
    settle();
    journal->clear();

    top()->performSegueWithIdentifier("back");
    settle();

    EXPECT_TRUE(journal->empty());
    // Without an offered action nothing runs, and B stays on the stack.
    EXPECT_EQ(host->navigation().viewControllers().size(), 2u);
}

TEST_F(StoryboardTest, RevealedControllerHearsViewWillAppearAndPoppedPagesGo)
{
    root->performSegueWithIdentifier("next");
    settle();
    journal->clear();

    tap(*host->navigation().backButton(*top()));
    settle();

    EXPECT_THAT(*journal, ElementsAre("A viewWillAppear"));
    EXPECT_EQ(top(), root.get());
    // Page removal lags behind the pop, so this waits for the count instead of checking it at
    // once.
    EXPECT_TRUE(waitUntil([&] { return host->navigation().pageCount() == 1; }));
}

TEST_F(StoryboardTest, SwipeBackPopsLikeTheBackButton)
{
    root->performSegueWithIdentifier("next");
    settle();
    journal->clear();

    // What the leaflet does at the end of a swipe back.
    auto* leaflet = ADW_LEAFLET(host->navigation().widget().gobj());
    // This returns true only when the leaflet actually moved back.
    ASSERT_TRUE(adw_leaflet_navigate(leaflet, ADW_NAVIGATION_DIRECTION_BACK));
    settle();

    EXPECT_THAT(*journal, ElementsAre("A viewWillAppear"));
    EXPECT_EQ(host->navigation().viewControllers().size(), 1u);
    EXPECT_TRUE(waitUntil([&] { return host->navigation().pageCount() == 1; }));
}

}  // namespace
}  // namespace vantelo::testing
