/*
 * Drives the new-event form the way a user reaches it from the event list: its first state, the
 * time-picker rows, the description's placeholder rule, the Done key, the checks run on posting,
 * and posting with or without a photo. Each fixture test builds the main storyboard, hosts the
 * list in a 360 by 740 window, taps the list's new-event button and takes the form from the top of
 * the navigation stack. The helpers tap, fill, pick and post, and most are followed by settle() so
 * queued UI work has run before anything is checked. With the list shown the store holds eight
 * events, so a good post makes nine and gives the new event index 8. A last test hosts the form
 * alone, with no list as its delegate, to show how photo files are named after the title.
 */
#include "core/TemporaryHome.h"
#include "platform/FakeMedia.h"
#include "EventListSupport.h"

#include "events/model/EventStore.h"
#include "events/model/ImageFiles.h"
#include "events/model/TimeHelpers.h"
#include "events/screens/AddNewEventController.h"
#include "events/screens/EventCell.h"
#include "events/screens/EventViewController.h"
#include "events/screens/MainStoryboard.h"
#include "platform/ui/View.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantelo::testing {
namespace {

// Photo files go to a Documents folder of the test's own. GLib reads the
// user's folders once, so this runs before anything asks for them.
const std::string& home = temporaryHome();

using Source = ui::ImagePickerSourceType;
using platform::TextRange;

// Builds a one-colour picture of the given size; the checks tell pictures apart only by width and
// height.
platform::Image solidPicture(int width, int height, guint32 rgba)
{
    // No alpha channel and 8 bits per sample; the pixels start undefined, which is why the fill
    // follows.
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
    gdk_pixbuf_fill(pixbuf, rgba);
    return platform::Image::adopt(pixbuf);
}

// What an alert showed, compared field by field with the defaulted ==, so a different action order
// also fails.
struct ShownAlert {
    std::string title;
    std::string message;
    std::vector<std::pair<std::string, ui::AlertActionStyle>> actions;
    friend bool operator==(const ShownAlert&, const ShownAlert&) = default;
};

// Lets gtest print a ShownAlert in failure messages; each action style is printed as its integer
// value.
std::ostream& operator<<(std::ostream& out, const ShownAlert& alert)
{
    out << '"' << alert.title << "\" / \"" << alert.message << "\" with";
    for (const auto& [title, style] : alert.actions)
        out << " \"" << title << "\" (style " << static_cast<int>(style) << ")";
    return out;
}

// The alert a controller shows, closed as a tap on its first button would.
std::optional<ShownAlert> takeAlert(ui::ViewController& controller)
{
    ui::AlertController* alert = controller.presentedAlert();
    // An absent alert, or one no longer shown, gives nullopt, so comparing it with an expected
    // ShownAlert fails and prints both.
    if (!alert || !alert->isShown())
        return std::nullopt;
    ShownAlert shown{alert->title(), alert->message(), {}};
    for (const ui::AlertAction& action : alert->actions())
        shown.actions.emplace_back(action.title, action.style);
    // Index 0 is the first action; settle() lets the dismissal finish, which is why
    // presentedAlert() is null afterwards.
    alert->respond(0);
    settle();
    return shown;
}

class NewEventScreenTest : public ::testing::Test {
protected:
    // Opens the form as a user would, through the list's new-event button, so the list becomes the
    // form's delegate.
    void SetUp() override
    {
        storyboard = makeMainStoryboard();
        list = instantiate<EventViewController>(*storyboard, scenes::eventList);
        host = std::make_unique<ScreenHost>(list, 360, 740);
        settle();
        tap(list->newEventButton->button());
        settle();
        // The cast gives null if anything else is on top; the fatal ASSERT then stops SetUp and
        // gtest skips the test body.
        form = dynamic_cast<AddNewEventController*>(host->navigation().topViewController());
        ASSERT_NE(form, nullptr);
    }

    // Closes the hosting window during TearDown, before the list, storyboard and media doubles it
    // shows are destroyed.
    void TearDown() override { host.reset(); }

    // The row must exist: the cell pointer is dereferenced without a check.
    void tapRow(const ui::IndexPath& indexPath)
    {
        tap(*form->tableView->cellForRowAtIndexPath(indexPath));
        settle();
    }

    void post()
    {
        tap(form->PostButton->button());
        settle();
    }

    // Sets the texts directly, without focus or typing, and leaves the description as it is.
    void fill(const std::string& title, const std::string& address)
    {
        form->titleText->setText(title);
        form->addressText->setText(address);
    }

    // A fatal failure in this helper only returns from it; the calling test goes on.
    void pickFromLibrary(const platform::Image& picture)
    {
        tap(*form->scene().widget<Gtk::Button>("cameraRollButton"));
        ASSERT_TRUE(media.picker->isShowing());
        media.picker->pick(picture);
        settle();
    }

    // The list's titles in the order its rows show them.
    Titles shownTitles() const { return testing::shownTitles(*list); }

    MediaDoubles media;
    std::shared_ptr<ui::Storyboard> storyboard;
    std::shared_ptr<EventViewController> list;
    std::unique_ptr<ScreenHost> host;
    // Taken from the navigation stack in SetUp; the fixture does not own it.
    AddNewEventController* form = nullptr;
};

TEST_F(NewEventScreenTest, OpensFromTheListInItsFirstState)
{
    EXPECT_EQ(form->delegate.get(), list.get());
    EXPECT_EQ(host->navigation().barTitle(*form), "New Event");
    EXPECT_EQ(ui::foregroundColor(form->PostButton->button()), ui::Color::whiteColor());

    // 12:00 and 13:00 in the US English short time style.
    EXPECT_EQ(form->startTimePicker->date(), makeTime(12, 0));
    EXPECT_EQ(form->endTimePicker->date(), makeTime(13, 0));
    // U+202F is the narrow no-break space the US English short time style puts before PM.
    EXPECT_EQ(form->startTimeDetail->get_text(), "12:00\u202FPM");
    EXPECT_EQ(form->endTimeDetail->get_text(), "1:00\u202FPM");
    // Rows 1 and 3 of section 1 hold the start and end pickers; rows 0 and 2 show the chosen
    // times.
    EXPECT_TRUE(form->tableView->isRowCollapsed({1, 1}));
    EXPECT_TRUE(form->tableView->isRowCollapsed({1, 3}));
    EXPECT_TRUE(form->startTimeDetail->is_ancestor(*form->tableView->cellForRowAtIndexPath({1, 0})));
    EXPECT_TRUE(form->endTimePicker->widget().is_ancestor(*form->tableView->cellForRowAtIndexPath({1, 3})));

    EXPECT_EQ(form->descriptionText->text(), "Description");
    EXPECT_EQ(form->descriptionText->textColor(), ui::Color::lightGrayColor());
    EXPECT_EQ(form->descriptionText->textColorStyle(), ui::TextColorStyle::Placeholder);
    EXPECT_FALSE(form->imageView->image());
    EXPECT_FALSE(ui::hasImage(form->imageView->widget()));
    // Both start false; newImageChecker is set by tapping Take Photo with a camera present,
    // hasImageFlag once a picture is picked.
    EXPECT_EQ(form->newImageChecker, false);
    EXPECT_EQ(form->hasImageFlag, false);
    for (ui::ReturnKeyType key : {form->titleText->returnKeyType(), form->addressText->returnKeyType(),
                                  form->descriptionText->returnKeyType()})
        EXPECT_EQ(key, ui::ReturnKeyType::Done);

    ASSERT_EQ(form->categoryPicker->numberOfComponents(), 1);
    // Seven categories, with row 0 selected: a post that leaves the picker alone is typed "Art",
    // and row 4 gives "Music".
    ASSERT_EQ(form->categoryPicker->numberOfRowsInComponent(0), 7);
    for (std::int64_t row = 0; row < 7; ++row)
        EXPECT_EQ(form->categoryPicker->titleText(row, 0), categories[static_cast<std::size_t>(row)]);
    EXPECT_EQ(form->categoryPicker->selectedRowInComponent(0), 0);

    // Each widget must carry the accessible name given here; the id is printed on failure.
    for (const auto& [id, name] : {std::pair{"titleText", "Title"}, std::pair{"addressText", "Address"},
                                   std::pair{"descriptionText", "Description"}, std::pair{"takePhotoButton", "Take Photo"},
                                   std::pair{"cameraRollButton", "Choose Photo"}})
        EXPECT_TRUE(namedAs(*form->scene().widget<Gtk::Widget>(id), name)) << id;
    EXPECT_TRUE(namedAs(form->startTimePicker->hourField(), "Start time hour"));

    // Every row fits a phone's width, an open picker's too.
    tapRow({1, 0});
    const int width = host->window().get_width();
    EXPECT_LE(width, 360);
    for (std::int64_t section = 0; section < form->tableView->numberOfSections(); ++section)
        for (std::int64_t row = 0; row < form->tableView->numberOfRowsInSection(section); ++row)
            EXPECT_LE(form->tableView->cellForRowAtIndexPath({section, row})->get_width(), width);
}

TEST_F(NewEventScreenTest, TimeRowTapsOpenOnePickerAtATime)
{
    using Open = std::pair<bool, bool>;  // start picker, end picker
    // A picker counts as open when its row, 1 or 3 of section 1, is not collapsed.
    auto open = [&] {
        return Open{!form->tableView->isRowCollapsed({1, 1}), !form->tableView->isRowCollapsed({1, 3})};
    };
    struct Tap {
        ui::IndexPath row;
        Open after;
    };
    // Each tap is checked against both pickers, so closing one while opening the other is caught.
    const Tap taps[] = {
        {{1, 0}, {true, false}},   // the start-time row opens its picker
        {{1, 0}, {false, false}},  // and closes it again
        {{1, 0}, {true, false}},
        {{1, 2}, {false, true}},   // the end-time row opens its own, closing the other
        {{0, 2}, {false, false}},  // any other row closes it
        {{1, 2}, {false, true}},
        {{3, 0}, {false, false}},
    };
    for (const Tap& t : taps) {
        SCOPED_TRACE(::testing::Message() << "tap on " << t.row.section << "." << t.row.row);
        tapRow(t.row);
        EXPECT_EQ(open(), t.after);
        EXPECT_EQ(form->startTimePickerHidden, !t.after.first);
        EXPECT_EQ(form->endTimePickerHidden, !t.after.second);
        // Every tap also leaves no row selected.
        EXPECT_EQ(form->tableView->indexPathForSelectedRow(), std::nullopt);
    }

    // A time changed in the open picker shows in its row at once.
    tapRow({1, 0});
    // update() commits the typed hour; the picker stays in the afternoon, so "3" reads 3:00 PM.
    form->startTimePicker->hourField().set_text("3");
    form->startTimePicker->hourField().update();
    EXPECT_EQ(form->startTimeDetail->get_text(), "3:00\u202FPM");
}

TEST_F(NewEventScreenTest, DescriptionKeepsItsPlaceholderRule)
{
    ui::TextView& description = *form->descriptionText;

    // Beginning to edit the placeholder puts the caret at the start once the
    // focus change has been handled.
    ASSERT_TRUE(description.becomeFirstResponder());
    // Before settling, the caret sits at 11, the end of the 11-character "Description"; the focus
    // handler moves it to 0.
    EXPECT_EQ(description.selectedRange(), (TextRange{11, 0}));
    settle();
    EXPECT_EQ(description.selectedRange(), (TextRange{0, 0}));

    description.insertText("J");
    EXPECT_EQ(description.text(), "J");
    EXPECT_EQ(description.textColor(), ui::Color::blackColor());
    // Typed text is black and fully opaque.
    EXPECT_EQ(ui::alpha(description.widget()), 1.0);

    description.deleteBackward();  // would leave nothing: refused, grey "Description" back
    EXPECT_EQ(description.text(), "Description");
    EXPECT_EQ(description.textColorStyle(), ui::TextColorStyle::Placeholder);
    settle();
    EXPECT_EQ(description.selectedRange(), (TextRange{0, 0}));

    // The word typed by the user is the placeholder all the same.
    description.setSelectedRange({0, 11});
    description.insertText("Description");
    EXPECT_EQ(description.textColorStyle(), ui::TextColorStyle::Normal);
    description.setSelectedRange({11, 0});
    // A backspace at the end of the typed word still leaves "Description" whole, as on the grey
    // placeholder.
    description.deleteBackward();
    EXPECT_EQ(description.text(), "Description");

    // Done: the keyboard goes and the newline is still inserted.
    description.setSelectedRange({0, 11});
    description.insertText("Jazz");
    description.insertText("\n");
    settle();
    EXPECT_EQ(description.text(), "Jazz\n");
    EXPECT_FALSE(description.isFirstResponder());
}

TEST_F(NewEventScreenTest, DoneInATextFieldOnlyDismissesTheKeyboard)
{
    for (ui::TextField* field : {form->titleText, form->addressText}) {
        ASSERT_TRUE(field->becomeFirstResponder());
        field->setText("Quad");
        // "activate" is what an entry emits for the Done key.
        g_signal_emit_by_name(field->widget().gobj(), "activate");
        settle();
        EXPECT_FALSE(field->isFirstResponder());
        EXPECT_EQ(field->text(), "Quad");
    }
    // Done never posts: still eight events and the form on top.
    EXPECT_EQ(eventList().size(), 8u);
    EXPECT_EQ(host->navigation().topViewController(), form);
    EXPECT_EQ(form->presentedAlert(), nullptr);
}

TEST_F(NewEventScreenTest, EachCheckShowsItsAlertAndChangesNothing)
{
    const std::string fillIn = "Please fill the corresponding field";
    const std::string times = "Please make set the correct times";
    struct Case {
        const char* what;
        std::string title;
        std::string address;
        std::string description;
        Date start;
        Date end;
        std::string alertTitle;
        std::string alertMessage;
    };
    // Cases follow the order of the checks: title, address, description, then times, and only the
    // first failing check shows its alert.
    const Case cases[] = {
        {"every field empty", "", "", "", makeTime(12, 0), makeTime(13, 0), "Missing Title", fillIn},
        {"a blank title", " ", "", "", makeTime(12, 0), makeTime(13, 0), "Missing Address", fillIn},
        {"no description", "Jam", "Quad", "", makeTime(12, 0), makeTime(13, 0), "Missing Description", fillIn},
        {"equal times", "Jam", "Quad", "Description", makeTime(12, 0), makeTime(12, 0), "Time Conflict", times},
        {"past midnight", "Jam", "Quad", "Late", makeTime(23, 0), makeTime(1, 0), "Time Conflict", times},
    };
    pickFromLibrary(solidPicture(8, 8, 0x336699ff));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fill(c.title, c.address);
        // From code: the change rule would never let the field go empty.
        form->descriptionText->setText(c.description);
        form->startTimePicker->setDate(c.start);
        form->endTimePicker->setDate(c.end);

        post();

        EXPECT_EQ(takeAlert(*form),
                  (ShownAlert{c.alertTitle, c.alertMessage, {{"Ok", ui::AlertActionStyle::Default}}}));
        EXPECT_EQ(eventList().size(), 8u);
        // A refused post stores none of its values on the form.
        EXPECT_EQ(form->newTitle, std::nullopt);
        EXPECT_EQ(form->newAddress, std::nullopt);
        EXPECT_EQ(form->newStartTime, std::nullopt);
        EXPECT_EQ(form->newEndTime, std::nullopt);
        EXPECT_EQ(form->newDescription, std::nullopt);
        EXPECT_EQ(form->newImageURL, std::nullopt);
        EXPECT_EQ(host->navigation().topViewController(), form);
        EXPECT_EQ(form->titleText->text(), c.title);  // kept as the user left it
    }
    // Photo files are named after the title plus "testImage.png".
    EXPECT_FALSE(g_file_test(documentsFilePath("JamtestImage.png").c_str(), G_FILE_TEST_EXISTS));
}

TEST_F(NewEventScreenTest, PostWithoutPhotoAddsTheNinthEventAndTheListShowsIt)
{
    fill("Jam Session", "Music Hall");
    post();

    ASSERT_EQ(eventList().size(), 9u);
    const EventRef& posted = eventList().back();
    EXPECT_EQ(posted->title, "Jam Session");
    EXPECT_EQ(posted->address, "Music Hall");
    EXPECT_EQ(posted->description, "Description");  // the placeholder is text like any
    EXPECT_EQ(posted->startTime, makeTime(12, 0));
    EXPECT_EQ(posted->endTime, makeTime(13, 0));
    // With no photo the event gets the question_mark.png picture.
    EXPECT_EQ(posted->photolink, "question_mark.png");
    EXPECT_EQ(posted->type, "Art");
    // The index equals the number of events before the post.
    EXPECT_EQ(posted->index, 8);
    EXPECT_EQ(posted->distance, 0.0);
    EXPECT_EQ(posted->people, 0);
    EXPECT_TRUE(posted->comments.empty());
    EXPECT_FALSE(posted->coordinates);

    // The list popped the form and lists the event by its start time.
    EXPECT_EQ(host->navigation().topViewController(), list.get());
    // Sorted by start time, the 12:00 Jam Session comes second.
    EXPECT_EQ(shownTitles(), (Titles{"Foodtrucks", "Jam Session", "Flashmob", "Tea Ceremony", "Free Hugs",
                                     "Swing Dancing", "Art Tour", "Concert", "Fireworks"}));
    auto& row = dynamic_cast<EventCell&>(*list->tableView->cellForRowAtIndexPath({0, 1}));
    // A new event has distance 0.0, shown as "0.0 mi".
    EXPECT_EQ(row.eventDistanceLabel->get_text(), "0.0 mi");
    EXPECT_TRUE(ui::hasImage(*row.eventPhotoImage));
}

TEST_F(NewEventScreenTest, PicnicWithALibraryPhotoStoresPicnictestImageAndItsCategory)
{
    pickFromLibrary(solidPicture(24, 16, 0x55aa33ff));
    EXPECT_EQ(form->hasImageFlag, true);
    EXPECT_EQ(form->newImageChecker, false);
    EXPECT_EQ(form->imageView->image().width(), 24);
    EXPECT_TRUE(media.album->saved.empty());  // a library photo only shows

    // Tapping row 4 of the category picker selects "Music".
    tap(*form->categoryPicker->rowWidget(4, 0));
    settle();
    EXPECT_EQ(form->newCategory, "Music");
    fill("Picnic", "Oak Lawn");
    post();

    const std::string path = documentsFilePath("PicnictestImage.png");
    // The Documents folder of the temporary home, and the file named after the title "Picnic".
    EXPECT_EQ(path, home + "/Documents/PicnictestImage.png");
    const platform::Image stored = platform::Image::fromFile(path);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored.width(), 24);
    EXPECT_EQ(stored.height(), 16);
    ASSERT_EQ(eventList().size(), 9u);
    EXPECT_EQ(eventList().back()->photolink, path);
    EXPECT_EQ(eventList().back()->type, "Music");
    EXPECT_EQ(eventList().back()->index, 8);
    EXPECT_EQ(shownTitles().at(1), "Picnic");
}

TEST_F(NewEventScreenTest, CameraPhotosGoToTheAlbumAndAFailedSaveShowsOneAlert)
{
    // With no camera, Take Photo neither presents a picker nor sets newImageChecker.
    media.picker->available[Source::Camera] = false;
    tap(*form->scene().widget<Gtk::Button>("takePhotoButton"));
    EXPECT_TRUE(media.picker->presentations.empty());  // no camera: nothing happens
    EXPECT_EQ(form->newImageChecker, false);

    media.picker->available[Source::Camera] = true;
    // Makes the album double refuse saves, so the camera photo's save fails.
    media.album->failSaves = true;
    tap(*form->scene().widget<Gtk::Button>("takePhotoButton"));
    EXPECT_EQ(form->newImageChecker, true);
    media.picker->pick(solidPicture(10, 10, 0xff0000ff));
    settle();

    // The camera photo is sent to the album exactly once.
    EXPECT_EQ(media.album->saved.size(), 1u);
    // This alert's single button has the Cancel style, unlike the check alerts' Default.
    EXPECT_EQ(takeAlert(*form), (ShownAlert{"Save Failed", "Failed to save image", {{"Ok", ui::AlertActionStyle::Cancel}}}));
    EXPECT_EQ(form->presentedAlert(), nullptr);
    EXPECT_EQ(form->imageView->image().width(), 10);  // the photo stays
    EXPECT_EQ(form->hasImageFlag, true);

    // A cancelled picker changes nothing; the flag stays set.
    tap(*form->scene().widget<Gtk::Button>("cameraRollButton"));
    media.picker->cancel();
    settle();
    EXPECT_EQ(form->hasImageFlag, true);
    // tempImage keeps the camera photo, 10 pixels wide.
    EXPECT_EQ(form->tempImage.width(), 10);
    // Only shown pickers are recorded: the tap with no camera added nothing.
    EXPECT_EQ(media.picker->presentations, (std::vector<Source>{Source::Camera, Source::PhotoLibrary}));
    EXPECT_FALSE(media.picker->isShowing());
}

// A form on its own, without the list as delegate: it stays after a post.
TEST(NewEventFormAloneTest, TwoPostsUnderOneTitleShareOneFileAndAnUnstorablePhotoPostsAnyway)
{
    MediaDoubles media;
    auto storyboard = makeMainStoryboard();
    // Made straight from the storyboard, so it has no delegate and stays on top after a post.
    auto form = instantiate<AddNewEventController>(*storyboard, scenes::addNewEvent);
    ScreenHost host(form, 360, 740);
    settle();

    // Each post picks a library photo and fills title and address; only the post is followed by
    // settle().
    auto postWithPhoto = [&](const std::string& title, const platform::Image& picture) {
        tap(*form->scene().widget<Gtk::Button>("cameraRollButton"));
        media.picker->pick(picture);
        form->titleText->setText(title);
        form->addressText->setText("Quad");
        tap(form->PostButton->button());
        settle();
    };
    postWithPhoto("Jam", solidPicture(16, 16, 0x000000ff));
    // The same title names the same file, so this 32-wide photo replaces the 16-wide one and both
    // events link to it.
    postWithPhoto("Jam", solidPicture(32, 8, 0xffffffff));
    // The '/' in the title keeps it from naming a file.
    postWithPhoto("Jam/Session", solidPicture(4, 4, 0x000000ff));

    ASSERT_EQ(eventList().size(), 3u);
    const std::string shared = documentsFilePath("JamtestImage.png");
    EXPECT_EQ(eventList()[0]->photolink, shared);
    EXPECT_EQ(eventList()[1]->photolink, shared);
    EXPECT_EQ(platform::Image::fromFile(shared).width(), 32);  // the later photo
    // A title that can't name a file: the event is posted as one without a
    // photo, not with the photo of the post before.
    EXPECT_EQ(eventList()[2]->photolink, "question_mark.png");
    // Indices count this store's posts only: the third post gets 2.
    EXPECT_EQ(eventList()[2]->index, 2);
    EXPECT_EQ(host.navigation().topViewController(), form.get());
}

}  // namespace
}  // namespace vantelo::testing
