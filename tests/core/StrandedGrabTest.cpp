/*
 * Tests StrandedGrab by replaying scripted pointer events against it: presses on a widget,
 * releases with their reported button state, motions over or away from the holder, leaving the
 * window, and forgetting a widget. Each motion returns the widget whose grab should now be ended,
 * or null, and a case passes when that sequence matches. In these cases, only a release reporting
 * no buttons held leaves a grab stranded, and only the first motion away from its holder ends it.
 */
#include "platform/StrandedGrab.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantelo {
namespace {

using platform::StrandedGrab;

// Two widgets the pointer can be over.
const char widgets[2] = {};
// Only the addresses matter: two distinct chars give two distinct targets.
const StrandedGrab::Target a = &widgets[0];
const StrandedGrab::Target b = &widgets[1];

// One scripted event; fields that its kind does not use keep their defaults.
struct Step {
    enum Kind { Press, Release, MoveOver, MoveAway, Leave, Forget } kind;
    StrandedGrab::Target target = nullptr;  // Press, Forget
    unsigned buttonsInState = 0;             // Release
};

Step press(StrandedGrab::Target target) { return {Step::Press, target}; }
Step release(unsigned buttonsInState) { return {Step::Release, nullptr, buttonsInState}; }
Step moveOver() { return {Step::MoveOver}; }
Step moveAway() { return {Step::MoveAway}; }
Step leave() { return {Step::Leave}; }
Step forget(StrandedGrab::Target target) { return {Step::Forget, target}; }

struct Case {
    std::string name;
    std::vector<Step> steps;
    // What each motion says to end, in order (null: nothing).
    std::vector<StrandedGrab::Target> ended;
};

TEST(StrandedGrab, EndsAGrabLeftByAReleaseWithNoButtonAtTheFirstMotionAwayOnly)
{
    // A press while a grab is stranded goes to the holder, so in the double-click case b never
    // becomes the holder and only a is ended.
    const std::vector<Case> cases = {
        {"a release that holds its button ends the grab in GTK", {press(a), release(1), moveAway()}, {nullptr}},
        {"a release with no button strands the grab until the pointer moves away",
         {press(a), release(0), moveAway(), moveAway()},
         {a, nullptr}},
        {"moving over the holder keeps its grab (a second click may follow)",
         {press(a), release(0), moveOver(), moveOver(), moveAway()},
         {nullptr, nullptr, a}},
        {"a double click goes to the holder and is ended once, after it",
         {press(a), release(0), press(b), release(0), moveOver(), moveAway()},
         {nullptr, a}},
        {"leaving the window drops the grab in GTK", {press(a), release(0), leave(), moveAway()}, {nullptr}},
        {"a widget hidden or disabled by its click has no grab left",
         {press(a), forget(a), release(0), moveAway()},
         {nullptr}},
        {"forgetting another widget keeps the stranded grab",
         {press(a), release(0), forget(b), moveAway()},
         {a}},
        {"two buttons: the first release reports the other one held and GTK ends the grab",
         {press(a), press(a), release(1), release(0), moveAway()},
         {nullptr}},
        {"two buttons reported as X11 does: the grab stays until the last one",
         {press(a), press(a), release(2), release(1), moveAway()},
         {nullptr}},
        {"a new click after the grab ended strands the new widget",
         {press(a), release(0), moveAway(), press(b), release(0), moveAway()},
         {a, b}},
        {"no click, no grab", {moveAway(), release(0), moveAway()}, {nullptr, nullptr}},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh StrandedGrab for each case, so no state carries from one case into the next.
        StrandedGrab grab;
        std::vector<StrandedGrab::Target> ended;
        for (const Step& step : c.steps) {
            switch (step.kind) {
            case Step::Press: grab.pressed(step.target); break;
            case Step::Release: grab.released(step.buttonsInState); break;
            // Only motions add to ended, one entry each, so c.ended needs as many entries as the
            // case has MoveOver and MoveAway steps.
            case Step::MoveOver: ended.push_back(grab.moved(true)); break;
            case Step::MoveAway: ended.push_back(grab.moved(false)); break;
            case Step::Leave: grab.left(); break;
            case Step::Forget: grab.forget(step.target); break;
            }
        }
        EXPECT_EQ(ended, c.ended);
    }
}

// stranded() names the holder only between the zero-button release and the motion away that ends
// its grab.
TEST(StrandedGrab, NamesTheHolderWhileItsGrabIsStranded)
{
    StrandedGrab grab;
    grab.pressed(a);
    EXPECT_EQ(grab.stranded(), nullptr);
    grab.released(0);
    EXPECT_EQ(grab.stranded(), a);
    grab.moved(false);
    EXPECT_EQ(grab.stranded(), nullptr);
}

}  // namespace
}  // namespace vantelo
