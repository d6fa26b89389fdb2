/*
 * Tests the image picker controller against the system backend and against media doubles, driving
 * real widgets and waiting on the main loop. Camera cases give the backend a pipeline description
 * through SystemImagePickerOptions. Library cases swap in CannedChooser through makeFileChooser,
 * which answers on a later main-queue turn. Every presented picker reports to the fixture's
 * Delegate, which dismisses it on either answer. So after settle() each test can check that the
 * presenting controller shows nothing and that the picker no longer counts as presented.
 */
#include "core/TemporaryFolder.h"
#include "platform/FakeMedia.h"
#include "platform/ScreenTesting.h"

#include "platform/media/Camera.h"
#include "platform/media/CameraViewController.h"
#include "platform/media/ImagePickerController.h"
#include "platform/ui/View.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vantelo::testing {
namespace {

using ui::ImagePickerController;
using ui::ImagePickerSourceType;
using ::testing::HasSubstr;

// Records each answer the picker gives. Both callbacks dismiss the picker, so the tests can see
// the presented page go away.
class Delegate : public ui::ImagePickerControllerDelegate {
public:
    std::vector<platform::Image> picked;
    int cancels = 0;

    void imagePickerControllerDidFinishPickingMediaWithInfo(ImagePickerController& picker,
                                                           const ui::ImagePickerMediaInfo& info) override
    {
        picked.push_back(info.originalImage);
        picker.dismissAnimated(true);
    }
    void imagePickerControllerDidCancel(ImagePickerController& picker) override
    {
        ++cancels;
        picker.dismissAnimated(true);
    }
    // True once either callback has run; the waitUntil loops poll this.
    bool answered() const { return cancels > 0 || !picked.empty(); }
};

// A chooser that answers with a file of the test's choice, later.
class CannedChooser : public ui::ImageFileChooser {
public:
    // Shared through a shared_ptr, so the test can still read what choose() was given after the
    // backend has let the chooser go.
    struct Record {
        std::string folder;
        bool hadParent = false;
    };

    CannedChooser(std::optional<std::string> answer, std::shared_ptr<Record> record)
        : answer_(std::move(answer)), record_(std::move(record))
    {
    }

    // Answers only on a later main-queue turn, never inside the call, so the picker takes its
    // asynchronous path. An empty answer stands for a cancel: the case with std::nullopt expects
    // one cancel and no picture.
    void choose(Gtk::Window* parent, const std::string& folder, Chosen chosen) override
    {
        record_->folder = folder;
        record_->hadParent = parent != nullptr;
        // The lambda holds its own copy of the alive flag. Once the destructor clears it, an
        // answer still queued is dropped instead of reaching a chooser that is gone.
        platform::dispatchMainAsync([alive = alive_, chosen, answer = answer_] {
            if (*alive)
                chosen(answer);
        });
    }
    ~CannedChooser() override { *alive_ = false; }

private:
    std::optional<std::string> answer_;
    std::shared_ptr<Record> record_;
    // A separate heap flag, so it outlives the chooser for any lambda already queued.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class ImagePickerTest : public ::testing::Test {
protected:
    // A fresh presenting controller and its on-screen host for every test.
    void SetUp() override
    {
        controller = std::make_shared<ui::ViewController>();
        host = std::make_unique<ScreenHost>(controller);
    }
    // The backend is cleared after the host goes, so no later test sees the one this test
    // installed.
    void TearDown() override
    {
        host.reset();
        ImagePickerController::setBackend(nullptr);
    }

    // Presents with the fixture's delegate and animation on. The caller keeps the returned
    // shared_ptr and checks isPresented() on it afterwards.
    std::shared_ptr<ImagePickerController> present(ImagePickerSourceType source)
    {
        auto picker = ImagePickerController::create();
        picker->setDelegate(&delegate);
        picker->setAllowsEditing(false);
        picker->setSourceType(source);
        picker->presentFrom(*controller, true);
        return picker;
    }

    std::shared_ptr<ui::ViewController> controller;
    std::unique_ptr<ScreenHost> host;
    TemporaryFolder picturesFolder{"vantelo-pictures-XXXXXX"};
    // A reference into picturesFolder. It is valid only because picturesFolder is declared, and so
    // built, before it.
    const std::string& pictures = picturesFolder.path();
    Delegate delegate;
};

TEST_F(ImagePickerTest, TheCameraPageTakesAPictureFromTheRealPipeline)
{
    ui::SystemImagePickerOptions options;
    options.camera.source = "videotestsrc pattern=red";
    ImagePickerController::setBackend(std::make_shared<ui::SystemImagePickerBackend>(options));

    auto picker = present(ImagePickerSourceType::Camera);
    auto* page = dynamic_cast<ui::CameraViewController*>(controller->presentedViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(picker->presentingViewController(), controller.get());
    // The shutter stays insensitive until a frame has arrived. The wait below allows 10 s for the
    // pipeline to start.
    EXPECT_FALSE(page->shutterButton().get_sensitive()) << "no picture to take before the first frame";
    ASSERT_TRUE(waitUntil([&] { return page->shutterButton().get_sensitive(); }, std::chrono::seconds(10)));
    EXPECT_TRUE(ui::hasImage(page->preview()));

    tap(page->shutterButton());
    ASSERT_TRUE(waitUntil([&] { return delegate.answered(); }));

    ASSERT_EQ(delegate.picked.size(), 1u);
    EXPECT_EQ(delegate.cancels, 0);
    const platform::Image& picture = delegate.picked[0];
    ASSERT_TRUE(picture);
    // 320×240 is the size the test expects from this pipeline's default frames.
    EXPECT_EQ(picture.width(), 320);
    EXPECT_EQ(picture.height(), 240);
    // The first three bytes are the R, G and B of the top-left pixel; "pattern=red" is expected to
    // give 255, 0, 0.
    const guchar* pixel = gdk_pixbuf_read_pixels(picture.pixbuf());
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 0);
    EXPECT_EQ(pixel[2], 0);
    // The dismissal runs through the main queue, so both are drained before the page is checked.
    settle();
    EXPECT_EQ(controller->presentedViewController(), nullptr) << "the delegate dismissed the page";
    EXPECT_FALSE(picker->isPresented());
}

TEST_F(ImagePickerTest, ACameraThatFailsEndsThePickerAsACancel)
{
    struct Case {
        const char* what;
        std::string source;
        std::chrono::milliseconds timeout;
    };
    // Each way of failing must end as exactly one cancel, with "Camera stopped: " on stderr. The
    // appsrc case never pushes a frame, so its 300 ms frame timeout is what ends it.
    const std::vector<Case> cases = {
        {"a missing device", "v4l2src device=/dev/vantelo-no-such-camera", std::chrono::seconds(5)},
        {"a device that sends nothing",
         "appsrc is-live=true caps=video/x-raw,format=RGB,width=8,height=8,framerate=30/1",
         std::chrono::milliseconds(300)},
        {"a device that stops", "videotestsrc num-buffers=3", std::chrono::seconds(5)},
    };
    for (const auto& c : cases) {
        // The fixture's delegate is shared by every iteration, so its counts start again for each
        // case.
        delegate = Delegate();
        ui::SystemImagePickerOptions options;
        options.camera.source = c.source;
        options.camera.frameTimeout = c.timeout;
        ImagePickerController::setBackend(std::make_shared<ui::SystemImagePickerBackend>(options));

        ::testing::internal::CaptureStderr();
        auto picker = present(ImagePickerSourceType::Camera);
        const bool answered = waitUntil([&] { return delegate.answered(); }, std::chrono::seconds(10));
        settle();
        const std::string log = ::testing::internal::GetCapturedStderr();

        ASSERT_TRUE(answered) << c.what;
        EXPECT_EQ(delegate.cancels, 1) << c.what;
        EXPECT_TRUE(delegate.picked.empty()) << c.what;
        EXPECT_THAT(log, HasSubstr("Camera stopped: ")) << c.what;
        EXPECT_EQ(controller->presentedViewController(), nullptr) << c.what;
    }
}

TEST_F(ImagePickerTest, ClosingTheCameraWindowIsACancel)
{
    ui::SystemImagePickerOptions options;
    options.camera.source = "videotestsrc";
    ImagePickerController::setBackend(std::make_shared<ui::SystemImagePickerBackend>(options));
    auto picker = present(ImagePickerSourceType::Camera);
    auto* page = dynamic_cast<ui::CameraViewController*>(controller->presentedViewController());
    ASSERT_TRUE(page);
    // The camera page sits in a window of its own; closing it is what a person closing that window
    // does.
    auto* window = dynamic_cast<Gtk::Window*>(page->view().get_root());
    ASSERT_TRUE(window);

    window->close();
    ASSERT_TRUE(waitUntil([&] { return delegate.answered(); }));
    settle();

    EXPECT_EQ(delegate.cancels, 1);
    EXPECT_EQ(controller->presentedViewController(), nullptr);
    EXPECT_FALSE(picker->isPresented());
}

// The left half red, the right half blue, stored sideways: EXIF orientation 6
// turns it a quarter clockwise.
std::string writeSidewaysJpeg(const std::string& path)
{
    // 32 wide and 16 high. Once turned upright, the picker must hand back 16×32, as the checks
    // after the library case expect.
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 32, 16);
    gdk_pixbuf_fill(pixbuf, 0x0000FFFF);
    gchar* buffer = nullptr;
    gsize size = 0;
    gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "jpeg", nullptr, nullptr);
    g_object_unref(pixbuf);
    std::string jpeg(buffer, size);
    g_free(buffer);
    // The segment goes in after the file's first two bytes. The length of 36 is given explicitly
    // because the literal contains zero bytes, which would end a plain C-string copy early.
    jpeg.insert(2, std::string("\xFF\xE1\x00\x22" "Exif\x00\x00" "MM\x00\x2A\x00\x00\x00\x08" "\x00\x01"
                               "\x01\x12\x00\x03\x00\x00\x00\x01\x00\x06\x00\x00" "\x00\x00\x00\x00",
                               36));
    g_file_set_contents(path.c_str(), jpeg.data(), static_cast<gssize>(jpeg.size()), nullptr);
    return path;
}

TEST_F(ImagePickerTest, TheLibraryPickerDecodesTheChosenFileOrCancels)
{
    const std::string sideways = writeSidewaysJpeg(pictures + "/sideways.jpg");
    const std::string broken = pictures + "/broken.png";
    // A length of -1 writes up to the terminating zero: a PNG signature followed by text that no
    // decoder can read.
    g_file_set_contents(broken.c_str(), "\x89PNG\r\n\x1a\n and then nothing", -1, nullptr);

    struct Case {
        const char* what;
        std::optional<std::string> chosen;
        int pictures;
        const char* logged;
    };
    const std::vector<Case> cases = {
        {"a picture, turned upright", sideways, 1, ""},
        {"a file that is no picture", broken, 0, "Could not read the picture "},
        {"the person cancelled", std::nullopt, 0, ""},
    };
    for (const auto& c : cases) {
        delegate = Delegate();
        auto record = std::make_shared<CannedChooser::Record>();
        ui::SystemImagePickerOptions options;
        options.picturesFolder = pictures;
        // Captures c by reference, which holds while this iteration runs; the next iteration
        // installs a new backend.
        options.makeFileChooser = [&c, record] { return std::make_unique<CannedChooser>(c.chosen, record); };
        ImagePickerController::setBackend(std::make_shared<ui::SystemImagePickerBackend>(options));

        ::testing::internal::CaptureStderr();
        auto picker = present(ImagePickerSourceType::PhotoLibrary);
        const bool answered = waitUntil([&] { return delegate.answered(); });
        const std::string log = ::testing::internal::GetCapturedStderr();

        ASSERT_TRUE(answered) << c.what;
        EXPECT_EQ(record->folder, pictures) << c.what;
        EXPECT_TRUE(record->hadParent) << c.what;
        EXPECT_EQ(static_cast<int>(delegate.picked.size()), c.pictures) << c.what;
        // A picture means no cancel; a broken file or a cancelled chooser each give exactly one.
        EXPECT_EQ(delegate.cancels, 1 - c.pictures) << c.what;
        // An empty expected message means stderr must stay entirely empty, not just free of some
        // text.
        if (*c.logged)
            EXPECT_THAT(log, HasSubstr(c.logged)) << c.what;
        else
            EXPECT_EQ(log, "") << c.what;
        if (c.pictures == 1) {
            EXPECT_EQ(delegate.picked[0].width(), 16);
            EXPECT_EQ(delegate.picked[0].height(), 32);
        }
        EXPECT_FALSE(picker->isPresented()) << c.what;
    }
}

TEST_F(ImagePickerTest, AvailabilityFollowsThePicturesFolder)
{
    ui::SystemImagePickerOptions options;
    options.picturesFolder = pictures;
    // The local named present hides the fixture's present() within this test.
    ui::SystemImagePickerBackend present(options);
    options.picturesFolder = pictures + "/missing";
    ui::SystemImagePickerBackend missing(options);

    // The saved-photos source depends on the pictures folder existing. The photo library stays
    // available through the file chooser even when the folder is missing.
    EXPECT_TRUE(present.isSourceTypeAvailable(ImagePickerSourceType::SavedPhotosAlbum));
    EXPECT_TRUE(present.isSourceTypeAvailable(ImagePickerSourceType::PhotoLibrary));
    EXPECT_FALSE(missing.isSourceTypeAvailable(ImagePickerSourceType::SavedPhotosAlbum));
    EXPECT_TRUE(missing.isSourceTypeAvailable(ImagePickerSourceType::PhotoLibrary));
}

TEST_F(ImagePickerTest, CameraAvailabilityIsWhatTheDeviceWatchHasSeen)
{
    ui::SystemImagePickerBackend system;
    // A screen loading starts the watch; the tap later asks what it knows.
    system.prepareSourceType(ImagePickerSourceType::Camera);
    // knownVideoCaptureDevice() stays empty until the watch's first listing completes; up to 20 s
    // is allowed for that.
    ASSERT_TRUE(waitUntil([] { return platform::knownVideoCaptureDevice().has_value(); }, std::chrono::seconds(20)))
        << "the device watch never finished its first listing";
    EXPECT_EQ(system.isSourceTypeAvailable(ImagePickerSourceType::Camera), *platform::knownVideoCaptureDevice());
}

TEST_F(ImagePickerTest, APickerAnswersOnceAndOnlyWhileItsPresenterLives)
{
    MediaDoubles doubles;
    // The doubles answer availability per source type, so the camera can be reported absent while
    // the others stay available.
    doubles.picker->available[ImagePickerSourceType::Camera] = false;
    EXPECT_FALSE(ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::Camera));
    EXPECT_TRUE(ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::SavedPhotosAlbum));

    auto picker = present(ImagePickerSourceType::PhotoLibrary);
    ASSERT_EQ(doubles.picker->shownPicker(), picker);
    doubles.picker->pick(platform::Image::named("question_mark.png"));
    // The pick has already dismissed the picker, so this cancel reaches neither the delegate nor a
    // second dismissal.
    doubles.picker->cancel();  // too late: the picker has answered and is gone
    EXPECT_EQ(delegate.picked.size(), 1u);
    EXPECT_EQ(delegate.cancels, 0);
    EXPECT_EQ(doubles.picker->dismissals, 1);

    // Without a delegate a picker dismisses itself.
    auto lonely = ImagePickerController::create();
    lonely->setSourceType(ImagePickerSourceType::Camera);
    lonely->presentFrom(*controller, false);
    doubles.picker->cancel();
    EXPECT_FALSE(lonely->isPresented());
    EXPECT_EQ(doubles.picker->presentations,
              (std::vector<ImagePickerSourceType>{ImagePickerSourceType::PhotoLibrary, ImagePickerSourceType::Camera}));

    // A presenter that has gone hears nothing.
    auto presenter = std::make_shared<ui::ViewController>();
    auto orphan = ImagePickerController::create();
    orphan->setDelegate(&delegate);
    orphan->presentFrom(*presenter, false);
    // The presenter is destroyed before the answer. The pick is dropped, so picked still holds
    // only the earlier image.
    presenter.reset();
    doubles.picker->pick(platform::Image::named("question_mark.png"));
    EXPECT_EQ(delegate.picked.size(), 1u);
    EXPECT_FALSE(orphan->isPresented());
}

TEST_F(ImagePickerTest, TheFakeAlbumReportsLaterAndCanFail)
{
    MediaDoubles doubles;
    doubles.album->failSaves = true;
    int reports = 0;
    bool failed = false;
    platform::imageWriteToSavedPhotosAlbum(platform::Image::named("question_mark.png"),
                                           [&](const platform::Image&, const std::optional<platform::PhotoAlbumError>& e) {
                                               ++reports;
                                               failed = e.has_value();
                                           });
    // The completion never runs inside the call. Only settle() delivers it, and the save is
    // recorded even though it is reported as failed.
    EXPECT_EQ(reports, 0);
    settle();
    EXPECT_EQ(reports, 1);
    EXPECT_TRUE(failed);
    EXPECT_EQ(doubles.album->saved.size(), 1u);
}

}  // namespace
}  // namespace vantelo::testing
