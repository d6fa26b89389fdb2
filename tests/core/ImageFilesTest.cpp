/*
 * Tests for saving event photos as files in the Documents folder under the temporary home.
 * storePhotoFile saves an image under the prefix followed by testImage.png, then reads that file
 * back with loadImageFile and yields its path. As a result, a failed save can still yield an older
 * file left at that path. The tests capture standard output and error to check the exact lines
 * each step prints. They also check that prefixes which would leave Documents reach no file at
 * all.
 */
#include "events/model/ImageFiles.h"

#include "TemporaryHome.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace vantelo {
namespace {

using platform::Image;

// Fills an image that has an alpha channel with one RGBA value; the pixbuf goes straight to adopt
// with no unref here.
Image solidImage(int width, int height, guint32 rgba)
{
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, width, height);
    gdk_pixbuf_fill(pixbuf, rgba);
    return Image::adopt(pixbuf);
}

// Packs the first pixel as 0xRRGGBBAA, the layout gdk_pixbuf_fill takes, so it compares directly
// with a fill value. It uses 0xFF as alpha when the pixbuf has none.
guint32 firstPixel(const Image& image)
{
    const guchar* p = gdk_pixbuf_read_pixels(image.pixbuf());
    return (guint32(p[0]) << 24) | (guint32(p[1]) << 16) | (guint32(p[2]) << 8) |
           (gdk_pixbuf_get_has_alpha(image.pixbuf()) ? p[3] : 0xFFu);
}

// Returns the raw bytes, or an empty string when the file cannot be read.
std::string fileContents(const std::string& path)
{
    gchar* data = nullptr;
    gsize size = 0;
    if (!g_file_get_contents(path.c_str(), &data, &size, nullptr))
        return {};
    std::string bytes(data, size);
    g_free(data);
    return bytes;
}

bool exists(const std::string& path) { return g_file_test(path.c_str(), G_FILE_TEST_EXISTS); }

// g_dir_read_name skips . and .., so only real entries count; a folder that cannot be opened
// counts as 0.
std::size_t entriesIn(const std::string& folder)
{
    std::size_t count = 0;
    if (GDir* dir = g_dir_open(folder.c_str(), 0, nullptr)) {
        while (g_dir_read_name(dir))
            ++count;
        g_dir_close(dir);
    }
    return count;
}

// Standard output and error into one file, to check the order of lines
// across both streams.
class ConsoleCapture {
public:
    // Flushing first sends any buffered text to the old destinations before both descriptors point
    // at one temporary file.
    ConsoleCapture()
    {
        std::fflush(stdout);
        std::fflush(stderr);
        file_ = std::tmpfile();
        savedOut_ = dup(1);
        savedErr_ = dup(2);
        dup2(fileno(file_), 1);
        dup2(fileno(file_), 2);
    }
    // Call once per capture: it restores the saved descriptors, reads the file from its start and
    // closes it, which also deletes it.
    std::string finish()
    {
        std::fflush(stdout);
        std::fflush(stderr);
        dup2(savedOut_, 1);
        dup2(savedErr_, 2);
        close(savedOut_);
        close(savedErr_);
        std::string text;
        std::rewind(file_);
        char buffer[512];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, file_))
            text.append(buffer, n);
        std::fclose(file_);
        return text;
    }

private:
    std::FILE* file_ = nullptr;
    int savedOut_ = -1;
    int savedErr_ = -1;
};

class ImageFilesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::temporaryHome(); }

    static std::string home() { return testing::temporaryHome(); }
    static std::string documents() { return home() + "/Documents"; }

    // The two images differ in width, 4 and 8, so a width read back shows which one a file holds.
    const Image red_ = solidImage(4, 4, 0xFF0000FF);
    const Image blue_ = solidImage(8, 2, 0x0000FFFF);
};

TEST_F(ImageFilesTest, DocumentsFilePathAppendsTheNameAndMakesTheFolder)
{
    // A name with a slash is joined as it stands.
    EXPECT_EQ(documentsFilePath("a.png"), documents() + "/a.png");
    EXPECT_TRUE(g_file_test(documents().c_str(), G_FILE_TEST_IS_DIR));
    EXPECT_EQ(documentsFilePath("x/y.png"), documents() + "/x/y.png");
}

TEST_F(ImageFilesTest, EmptyPrefixStoresTestImagePng)
{
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    // An empty prefix leaves testImage.png alone as the file name.
    const auto path = storePhotoFile("", red_);
    const std::string out = ::testing::internal::GetCapturedStdout();
    const std::string err = ::testing::internal::GetCapturedStderr();

    ASSERT_TRUE(path);
    EXPECT_EQ(*path, documents() + "/testImage.png");
    EXPECT_EQ(fileContents(*path).substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(out, "");
    // The read-back log goes to standard error and ends with the image's size in braces.
    EXPECT_EQ(err.rfind("Loaded Image: <Image: ", 0), 0u) << err;
    EXPECT_NE(err.find("{4, 4}>\n"), std::string::npos) << err;
}

TEST_F(ImageFilesTest, SamePrefixOverwritesTheEarlierPhoto)
{
    ::testing::internal::CaptureStderr();
    const auto first = storePhotoFile("Great party", red_);
    const auto second = storePhotoFile("Great party", blue_);
    ::testing::internal::GetCapturedStderr();

    ASSERT_TRUE(first && second);
    EXPECT_EQ(*first, documents() + "/Great partytestImage.png");
    // Both calls give one path. The stored width of 8 and a first pixel equal to blue_'s fill show
    // the second save replaced the first.
    EXPECT_EQ(*first, *second);
    const Image stored = loadImageFile(*first);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored.width(), 8);
    EXPECT_EQ(firstPixel(stored), 0x0000FFFFu);
}

TEST_F(ImageFilesTest, SavePNGImageWritesAtomicallyOrReportsFailure)
{
    const std::string folder = documents() + "/atomic";
    g_mkdir_with_parents(folder.c_str(), 0700);
    const std::string path = folder + "/photo.png";

    EXPECT_TRUE(savePNGImage(red_, path));
    EXPECT_TRUE(savePNGImage(blue_, path));
    // One entry after two saves means no temporary file from the write remains.
    EXPECT_EQ(entriesIn(folder), 1u);  // no temporary file left beside it
    EXPECT_EQ(loadImageFile(path).width(), 8);

    // An empty image and a missing folder both fail, and the folder keeps its single entry.
    EXPECT_FALSE(savePNGImage(Image(), folder + "/none.png"));
    EXPECT_FALSE(savePNGImage(red_, folder + "/missing/photo.png"));
    EXPECT_EQ(entriesIn(folder), 1u);
}

TEST_F(ImageFilesTest, LoadImageFilePrintsOneLineForAMissingOrBrokenFile)
{
    const std::string missing = documents() + "/nothing here.png";
    ::testing::internal::CaptureStdout();
    const Image none = loadImageFile(missing);
    // A missing file and an undecodable one print the same line to standard output.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Missing image at : " + missing + "\n");
    EXPECT_FALSE(none);

    const std::string broken = documentsFilePath("broken.png");
    ASSERT_TRUE(g_file_set_contents(broken.c_str(), "not a picture", -1, nullptr));
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(loadImageFile(broken));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Missing image at : " + broken + "\n");
}

TEST_F(ImageFilesTest, WithoutAnImageAnOlderFileIsStillYielded)
{
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(storePhotoFile("again", red_));
    ::testing::internal::GetCapturedStderr();

    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    // Saving nothing prints an error, yet the red image stored above is read back, so a path is
    // still yielded.
    const auto path = storePhotoFile("again", Image());
    const std::string out = ::testing::internal::GetCapturedStdout();
    const std::string err = ::testing::internal::GetCapturedStderr();

    ASSERT_TRUE(path);
    EXPECT_EQ(*path, documents() + "/againtestImage.png");
    EXPECT_EQ(out, "");
    EXPECT_EQ(err.rfind("Error saving image\nLoaded Image: <Image: ", 0), 0u) << err;
    EXPECT_EQ(loadImageFile(*path).width(), 4);
}

TEST_F(ImageFilesTest, WithoutAnImageOrOlderFileTheConsoleTellsWhatFailed)
{
    const std::string path = documents() + "/never storedtestImage.png";
    // The merged capture fixes the order across both streams: the save error, the missing file,
    // then the load error.
    ConsoleCapture console;
    const auto stored = storePhotoFile("never stored", Image());
    const std::string text = console.finish();

    EXPECT_FALSE(stored);
    EXPECT_EQ(text, "Error saving image\nMissing image at : " + path + "\nError loading image\n");
    EXPECT_FALSE(exists(path));
}

TEST_F(ImageFilesTest, OlderFileInAnotherFormatIsReadBack)
{
    // A JPEG file under a .png name: reading it back goes by its contents, not its extension.
    const std::string path = documentsFilePath("jpegtestImage.png");
    GdkPixbuf* opaque = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 6, 3);
    gdk_pixbuf_fill(opaque, 0x00FF00FF);
    ASSERT_TRUE(gdk_pixbuf_save(opaque, path.c_str(), "jpeg", nullptr, nullptr));
    g_object_unref(opaque);
    // Confirms the file really holds the other format before the test depends on it.
    ASSERT_EQ(fileContents(path).substr(0, 2), "\xFF\xD8");

    ::testing::internal::CaptureStderr();
    const auto yielded = storePhotoFile("jpeg", Image());
    const std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(yielded);
    EXPECT_EQ(*yielded, path);
    EXPECT_NE(err.find("Loaded Image: <Image: "), std::string::npos);
    EXPECT_EQ(loadImageFile(path).width(), 6);
}

// Comment texts and titles are typed by the user: whatever they hold, the
// photo lands directly in Documents or nowhere.
TEST_F(ImageFilesTest, PrefixesThatLeaveDocumentsWriteAndReadNothing)
{
    // Files that a careless join would reach: one outside Documents, one in an
    // existing sub-folder. Both hold a readable older picture.
    const std::string outside = home() + "/xtestImage.png";
    const std::string subFolder = documents() + "/sub";
    const std::string inSubFolder = subFolder + "/dirtestImage.png";
    g_mkdir_with_parents(subFolder.c_str(), 0700);
    ASSERT_TRUE(savePNGImage(blue_, outside));
    ASSERT_TRUE(savePNGImage(blue_, inSubFolder));
    const std::string outsideBefore = fileContents(outside);
    const std::string subBefore = fileContents(inSubFolder);
    const std::size_t homeEntries = entriesIn(home());

    // ../x would climb to the home folder, sub/dir would land in the existing sub-folder, and the
    // NUL would cut the name short at a.
    const std::string prefixes[] = {"../x", "sub/dir", std::string("a\0b", 3)};
    for (const std::string& prefix : prefixes) {
        for (const bool withImage : {true, false}) {
            SCOPED_TRACE(prefix + (withImage ? " with image" : " without image"));
            const std::string path = documentsFilePath(prefix + "testImage.png");
            ConsoleCapture console;
            const auto stored = storePhotoFile(prefix, withImage ? red_ : Image());
            const std::string text = console.finish();

            EXPECT_FALSE(stored);
            // With an image there is no save error, yet the load step still reports the joined
            // path missing; without an image both errors appear.
            EXPECT_EQ(text, std::string(withImage ? "" : "Error saving image\n") +
                                "Missing image at : " + path + "\nError loading image\n");
        }
    }
    // The planted files are unchanged, and no entry appeared in the home folder, in the sub-folder
    // or as a in Documents.
    EXPECT_EQ(fileContents(outside), outsideBefore);
    EXPECT_EQ(fileContents(inSubFolder), subBefore);
    EXPECT_EQ(entriesIn(home()), homeEntries);
    EXPECT_EQ(entriesIn(subFolder), 1u);
    EXPECT_FALSE(exists(documents() + "/a"));
}

}  // namespace
}  // namespace vantelo
