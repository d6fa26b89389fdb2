#include "core/TemporaryHome.h"
#include "platform/FakeMedia.h"
#include "platform/ScreenTesting.h"

#include "events/model/EventStore.h"
#include "events/model/ImageFiles.h"
#include "events/model/SampleCatalogue.h"
#include "events/screens/EventDetailViewController.h"
#include "events/screens/MainStoryboard.h"
#include "events/screens/checkInController.h"
#include "events/screens/commentCell.h"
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
using ::testing::ElementsAre;
using ::testing::HasSubstr;

platform::Image solidPicture(int width, int height, guint32 rgba)
{
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
    gdk_pixbuf_fill(pixbuf, rgba);
    return platform::Image::adopt(pixbuf);
}

struct Size {
    int width = 0;
    int height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

std::ostream& operator<<(std::ostream& out, const Size& size)
{
    return out << size.width << "x" << size.height;
}

Size sizeOf(const platform::Image& image) { return {image.width(), image.height()}; }
Size fileSize(const std::string& path) { return sizeOf(platform::Image::fromFile(path)); }

Size placeholderSize() { return sizeOf(platform::Image::named("image placeholder.png")); }

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        result.push_back(text.substr(start, end - start));
    return result;
}

class CheckInScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const SampleEvents samples = makeSampleEvents();
        fillSampleCatalogue(samples);
        placeSampleCatalogue(samples);

        // The way in: the details screen of the store's third event, and its
        // check-in button.
        storyboard = makeMainStoryboard();
        details = instantiate<EventDetailViewController>(*storyboard, scenes::eventDetail);
        details->setDetailEvent(eventList()[2]);
        host = std::make_unique<ScreenHost>(details, 360, 740);
        settle();
        ASSERT_TRUE(details->newEventButton->button().get_visible());
        tap(details->newEventButton->button());
        settle();
        screen = std::dynamic_pointer_cast<checkInController>(host->navigation().viewControllers().back());
        ASSERT_NE(screen, nullptr);
        ASSERT_EQ(currentEvent(), eventList()[2]);
    }

    void TearDown() override { host.reset(); }

    void tapButton(const char* id)
    {
        tap(*screen->scene().widget<Gtk::Button>(id));
        settle();
    }

    void pick(const char* button, const platform::Image& picture)
    {
        tapButton(button);
        ASSERT_TRUE(media.picker->isShowing()) << button;
        media.picker->pick(picture);
        settle();
    }

    // The check-in as a tap on its action, with what it printed.
    std::vector<std::string> checkIn(const std::string& comment)
    {
        screen->commentField->setText(comment);
        ::testing::internal::CaptureStdout();
        screen->checkIn({});
        return lines(::testing::internal::GetCapturedStdout());
    }

    const EventRef& event() const { return eventList()[2]; }
    const CommentRef& lastComment() const { return event()->comments.back(); }

    MediaDoubles media;
    std::shared_ptr<ui::Storyboard> storyboard;
    std::shared_ptr<EventDetailViewController> details;
    std::shared_ptr<checkInController> screen;
    std::unique_ptr<ScreenHost> host;
};

TEST_F(CheckInScreenTest, ACheckInStoresThePictureShownAndPrintsTheEvent)
{
    EXPECT_EQ(screen->newImageChecker, false);
    EXPECT_EQ(host->navigation().barTitle(*screen), "Check In");
    EXPECT_LE(host->window().get_width(), 360);
    const std::size_t before = event()->comments.size();
    const std::int64_t people = event()->people;

    // Before any pick: the scene's own picture, the placeholder.
    EXPECT_EQ(sizeOf(screen->imageView->image()), placeholderSize());
    EXPECT_THAT(checkIn("Loved it"), ElementsAre("Flashmob", "2", "Flashmob"));
    const std::string path = documentsFilePath("Loved ittestImage.png");
    EXPECT_EQ(path, home + "/Documents/Loved ittestImage.png");
    EXPECT_EQ(fileSize(path), placeholderSize());
    ASSERT_EQ(event()->comments.size(), before + 1);
    EXPECT_EQ(lastComment()->text, "Loved it");
    EXPECT_EQ(lastComment()->photo, path);
    EXPECT_EQ(screen->newImageURL, path);
    EXPECT_EQ(event()->people, people);  // only "backToDetails" counts a person

    // A pick, then the placeholder back: the placeholder is stored, while
    // the pick is kept.
    pick("cameraRollButton", solidPicture(30, 20, 0x2266aaff));
    EXPECT_EQ(sizeOf(screen->imageView->image()), (Size{30, 20}));
    tapButton("deleteButton");
    EXPECT_EQ(sizeOf(screen->imageView->image()), placeholderSize());
    EXPECT_TRUE(ui::hasImage(screen->imageView->widget()));
    EXPECT_EQ(sizeOf(screen->tempImage), (Size{30, 20}));
    checkIn("Again");
    EXPECT_EQ(fileSize(documentsFilePath("AgaintestImage.png")), placeholderSize());
    EXPECT_EQ(event()->comments.size(), before + 2);
}

TEST_F(CheckInScreenTest, CommentTextNamesTheFileAndTheSameTextSharesIt)
{
    pick("cameraRollButton", solidPicture(12, 12, 0xffffffff));
    checkIn("");
    EXPECT_EQ(lastComment()->text, "");
    EXPECT_EQ(lastComment()->photo, documentsFilePath("testImage.png"));
    EXPECT_EQ(fileSize(documentsFilePath("testImage.png")), (Size{12, 12}));

    // Two check-ins with one text, on two events: one file, the later photo.
    checkIn("Same");
    const CommentRef first = lastComment();
    currentEvent() = eventList()[5];
    pick("cameraRollButton", solidPicture(40, 10, 0x000000ff));
    checkIn("Same");
    const CommentRef second = eventList()[5]->comments.back();
    const std::string path = documentsFilePath("SametestImage.png");
    EXPECT_EQ(first->photo, path);
    EXPECT_EQ(second->photo, path);
    EXPECT_EQ(fileSize(path), (Size{40, 10}));
    EXPECT_EQ(second->text, "Same");
}

TEST_F(CheckInScreenTest, OnlyCameraPhotosGoToTheAlbumAndAFailedSaveShowsOneAlert)
{
    // The library button asks for the saved-photos album, then opens the library.
    media.picker->available[Source::SavedPhotosAlbum] = false;
    tapButton("cameraRollButton");
    media.picker->available[Source::Camera] = false;
    tapButton("takePhotoButton");
    EXPECT_TRUE(media.picker->presentations.empty());
    EXPECT_EQ(screen->imagePicker, nullptr);

    media.picker->available = {{Source::Camera, true}, {Source::SavedPhotosAlbum, true}, {Source::PhotoLibrary, false}};
    pick("cameraRollButton", solidPicture(8, 8, 0x00ff00ff));
    EXPECT_EQ(screen->newImageChecker, false);
    EXPECT_TRUE(media.album->saved.empty());

    media.album->failSaves = true;
    pick("takePhotoButton", solidPicture(9, 9, 0xff0000ff));
    EXPECT_EQ(screen->newImageChecker, true);
    EXPECT_EQ(media.picker->presentations,
              (std::vector<Source>{Source::PhotoLibrary, Source::Camera}));
    ASSERT_EQ(media.album->saved.size(), 1u);
    EXPECT_EQ(sizeOf(media.album->saved[0]), (Size{9, 9}));

    ui::AlertController* alert = screen->presentedAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "Save Failed");
    EXPECT_EQ(alert->message(), "Failed to save image");
    ASSERT_EQ(alert->actions().size(), 1u);
    EXPECT_EQ(alert->actions()[0].title, "Ok");
    EXPECT_EQ(alert->actions()[0].style, ui::AlertActionStyle::Cancel);
    alert->respond(0);
    settle();
    EXPECT_EQ(screen->presentedAlert(), nullptr);  // one save, one alert
    EXPECT_EQ(sizeOf(screen->imageView->image()), (Size{9, 9}));
    EXPECT_EQ(sizeOf(screen->tempImage), (Size{9, 9}));

    // A cancelled camera leaves the picture and the flag as they were.
    tapButton("takePhotoButton");
    media.picker->cancel();
    settle();
    EXPECT_FALSE(media.picker->isShowing());
    EXPECT_EQ(sizeOf(screen->imageView->image()), (Size{9, 9}));
    EXPECT_EQ(media.album->saved.size(), 1u);
}

TEST_F(CheckInScreenTest, BackToDetailsCountsOnePersonAndHandsOverTheStoresEvent)
{
    // The details screen handed over its event, the store's own.
    const std::int64_t people = event()->people;
    const std::size_t comments = event()->comments.size();
    pick("cameraRollButton", solidPicture(16, 16, 0xabcdefff));
    screen->commentField->setText("So calm");

    ::testing::internal::CaptureStdout();
    tap(screen->checkInButton->button());
    settle();
    // Only the new details screen prints (its title, for each row it fills);
    // the check-in itself prints nothing.
    EXPECT_THAT(lines(::testing::internal::GetCapturedStdout()), ::testing::Each(std::string("Flashmob")));

    auto* shown = dynamic_cast<EventDetailViewController*>(host->navigation().topViewController());
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(shown, details.get());  // a new details screen
    EXPECT_EQ(shown->detailEvent, event());
    EXPECT_EQ(event()->people, people + 1);
    ASSERT_EQ(event()->comments.size(), comments + 1);
    EXPECT_EQ(lastComment()->text, "So calm");
    EXPECT_EQ(lastComment()->photo, documentsFilePath("So calmtestImage.png"));
    // The new comment comes first, with its photo.
    ASSERT_TRUE(waitUntil([&] { return shown->tableView->cellForRowAtIndexPath({0, 0}) != nullptr; }));
    auto& first = dynamic_cast<commentCell&>(*shown->tableView->cellForRowAtIndexPath({0, 0}));
    EXPECT_EQ(first.comment->get_text(), "So calm");
    EXPECT_TRUE(ui::hasImage(*first.picture));

    // Any other identifier records nothing.
    for (const std::optional<std::string>& identifier :
         {std::optional<std::string>("BackToDetails"), std::optional<std::string>("backToDetails "),
          std::optional<std::string>()}) {
        auto other = std::make_shared<EventDetailViewController>();
        const EventRef empty = other->detailEvent;
        ui::Segue segue(identifier, screen, other);
        screen->prepareForSegue(segue, {});
        EXPECT_EQ(other->detailEvent, empty);
    }
    EXPECT_EQ(event()->people, people + 1);
    EXPECT_EQ(event()->comments.size(), comments + 1);
}

TEST_F(CheckInScreenTest, ACheckInWithNoStorablePhotoOrNoEventRecordsSafely)
{
    // A first check-in whose file can't be written: the comment keeps its text
    // and shows no picture.
    checkIn("half/way");
    EXPECT_EQ(lastComment()->text, "half/way");
    EXPECT_EQ(lastComment()->photo, "");
    EXPECT_EQ(screen->newImageURL, std::nullopt);

    // Later, such a check-in takes the path stored last on this screen.
    checkIn("Fine");
    checkIn("other/way");
    EXPECT_EQ(lastComment()->photo, documentsFilePath("FinetestImage.png"));

    // An event in focus that names no event of the store: nothing recorded.
    std::vector<std::size_t> before;
    for (const EventRef& stored : eventList())
        before.push_back(stored->comments.size());
    for (std::int64_t index : {-1, 8, 1000}) {
        currentEvent() = makeEvent();
        currentEvent()->index = index;
        ::testing::internal::CaptureStderr();
        EXPECT_THAT(checkIn("Lost"), ElementsAre());
        EXPECT_THAT(lines(::testing::internal::GetCapturedStderr()),
                    ElementsAre(HasSubstr("No event at position " + std::to_string(index))));
    }
    std::vector<std::size_t> after;
    for (const EventRef& stored : eventList())
        after.push_back(stored->comments.size());
    EXPECT_EQ(after, before);
    EXPECT_FALSE(g_file_test(documentsFilePath("LosttestImage.png").c_str(), G_FILE_TEST_EXISTS));
}

}  // namespace
}  // namespace vantelo::testing
