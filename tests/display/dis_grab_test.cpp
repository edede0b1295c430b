// Grabbing the screen into an image, top row first, and writing it as a PNG file.

#include "dis_test_support.h"

#include "am_archivemanager.h"
#include "am_image.h"
#include "nvn_system.h"

#include <filesystem>

using namespace distest;
using norvane::Exception;
using norvane::am::ArchiveManager;
using norvane::am::Image;
using norvane::am::ImageObject;

namespace {

// B, G, R, A of one image pixel.
std::vector<int> pixel(const Image& image, int x, int y) {
    const unsigned char* p = image->getPixels() + (static_cast<size_t>(y) * image->getWidth() + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// Points, lines and a triangle on pixels' edges and centres, moved a little every frame. Which pixel
// such a primitive covers, a line's ends above all, depends on which way up the image is kept.
void drawOnPixelEdges(int width, int height, int frame) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, width, height, 0, -1, 1); // window pixels, y down
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Moved by a quarter of a pixel a frame, from pixels' edges to their centres.
    const float shift = 0.25f * static_cast<float>(frame % 4);
    glTranslatef(shift, shift, 0);
    glColor3f(0, 1, 1);
    glBegin(GL_LINES);
    for (int k = 3; k < width; k += 10) { // the height of the window along a column's edge
        glVertex2f(static_cast<float>(k), 0);
        glVertex2f(static_cast<float>(k), static_cast<float>(height));
    }
    for (int k = 2; k < height; k += 6) { // the width, from a row's edge to half a row below it
        glVertex2f(0, static_cast<float>(k));
        glVertex2f(static_cast<float>(width), k + 0.5f);
    }
    glEnd();
    for (const float size : {1.0f, 2.0f, 3.0f}) {
        glPointSize(size);
        glColor3f(1, size / 3, 0);
        glBegin(GL_POINTS);
        for (int y = 1; y < height; y += 7) {
            for (int x = static_cast<int>(size); x < width; x += 9) glVertex2f(x + 0.5f * (y % 2), y + 2 * size);
        }
        glEnd();
    }
    glPointSize(1);
    glColor3f(1, 0, 1);
    glBegin(GL_TRIANGLES);
    glVertex2f(width / 2 + 0.5f, height / 4 + 0.5f);
    glVertex2f(width * 3 / 4 + 0.5f, height / 2 + 0.5f);
    glVertex2f(width / 2 + 0.5f, height * 3 / 4 + 0.5f);
    glEnd();
    // Over it all, short lines from a pixel's centre to another's, in every direction.
    glLoadIdentity();
    const int dx[8] = {0, 3, 6, 6, 6, 3, 0, -3}, dy[8] = {6, 6, 6, 3, 0, -3, -6, -6};
    glColor3f(1, 1, 1);
    glBegin(GL_LINES);
    for (int y = 2; y + 8 < height; y += 10) {
        for (int x = 2 + frame % 3; x + 8 < width; x += 10) {
            const int direction = (x / 10 + y / 10 + frame) % 8;
            glVertex2f(x + 3.5f, y + 3.5f);
            glVertex2f(x + 3.5f + dx[direction], y + 3.5f + dy[direction]);
        }
    }
    glEnd();
}

} // namespace

// A display drawing into a frame of its own (a dump's) gives the very bytes a window gives, on pixel
// edges too, frame after frame.
TEST_F(DisplayTest, GrabOfAFrameOfItsOwnIsTheWindowsByteForByte) {
    const int width = 96, height = 64, frames = 8;
    std::vector<Image> grabbed[2];
    for (const bool fixedFrame : {false, true}) {
        DisplayGL& d = open(false, width, height, fixedFrame);
        ASSERT_EQ(std::make_pair(d.getWidth(), d.getHeight()), std::make_pair(width, height));
        Recorder listener("l", &log, &d);
        int frame = 0;
        listener.frameHook = [&] {
            drawOnPixelEdges(width, height, frame);
            grabbed[fixedFrame].emplace_back(new ImageObject(width, height));
            d.grabScreen(grabbed[fixedFrame].back());
        };
        for (frame = 0; frame < frames; ++frame) ASSERT_TRUE(d.update());
        ASSERT_EQ(grabbed[fixedFrame].size(), static_cast<size_t>(frames));
    }
    for (int frame = 0; frame < frames; ++frame) {
        const Image &window = grabbed[0][frame], &own = grabbed[1][frame];
        int differing = 0, firstX = -1, firstY = -1;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (pixel(window, x, y) == pixel(own, x, y)) continue;
                if (differing++ == 0) firstX = x, firstY = y;
            }
        }
        EXPECT_EQ(differing, 0) << "frame " << frame << ", first at " << firstX << "," << firstY;
    }
}

TEST_F(DisplayTest, GrabReadsTheClearedColourWithOpaqueAlpha) {
    DisplayGL& d = open(false, 64, 48);
    Recorder listener("l", &log, &d);
    Image image(new ImageObject(64, 48));
    listener.frameHook = [&] {
        glClearColor(10 / 255.0f, 20 / 255.0f, 30 / 255.0f, 0.25f);
        glClear(GL_COLOR_BUFFER_BIT);
        d.grabScreen(image);
    };
    ASSERT_TRUE(d.update());
    for (int y = 0; y < 48; y += 7) {
        for (int x = 0; x < 64; x += 9) {
            ASSERT_EQ(pixel(image, x, y), (std::vector<int>{30, 20, 10, 255})) << x << "," << y;
        }
    }
}

TEST_F(DisplayTest, GrabPutsTheTopRowFirst) {
    DisplayGL& d = open(false, 64, 48);
    Recorder listener("l", &log, &d);
    Image image(new ImageObject(64, 48));
    listener.frameHook = [&] {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // A red quad over the window's top-left quarter, a green one over its bottom-right corner.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, 64, 48, 0, -1, 1); // window pixels, y down
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glColor4f(1, 0, 0, 1);
        glRecti(0, 0, 32, 24);
        glColor4f(0, 1, 0, 1);
        glRecti(60, 46, 64, 48);
        d.grabScreen(image);
    };
    ASSERT_TRUE(d.update());
    EXPECT_EQ(pixel(image, 0, 0), (std::vector<int>{0, 0, 255, 255}));
    EXPECT_EQ(pixel(image, 31, 23), (std::vector<int>{0, 0, 255, 255}));
    EXPECT_EQ(pixel(image, 32, 23), (std::vector<int>{0, 0, 0, 255}));
    EXPECT_EQ(pixel(image, 31, 24), (std::vector<int>{0, 0, 0, 255}));
    EXPECT_EQ(pixel(image, 63, 47), (std::vector<int>{0, 255, 0, 255}));
    EXPECT_EQ(pixel(image, 60, 46), (std::vector<int>{0, 255, 0, 255}));
    EXPECT_EQ(pixel(image, 59, 46), (std::vector<int>{0, 0, 0, 255}));

    // Written as a PNG and read back, it is the same picture.
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / ("grab" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    ArchiveManager archives;
    ASSERT_EQ(archives.addArchive(dir.string() + "/"), 0);
    ASSERT_TRUE(archives.saveImage("grab.png", image));
    Image back;
    archives.loadImage(back, "grab.png", -1, true);
    ASSERT_EQ(back->getWidth(), 64);
    ASSERT_EQ(back->getHeight(), 48);
    EXPECT_TRUE(std::equal(back->getPixels(), back->getPixels() + 64 * 48 * 4, image->getPixels()));
    if (const char* keep = std::getenv("DISPLAY_TEST_KEEP_PNG")) {
        std::filesystem::copy_file(dir / "grab.png", keep, std::filesystem::copy_options::overwrite_existing);
    }
    std::filesystem::remove_all(dir);
}

TEST_F(DisplayTest, GrabOfATinyWindowSwapsItsRows) {
    DisplayGL& d = open(false, 2, 2);
    Recorder listener("l", &log, &d);
    Image image(new ImageObject(2, 2));
    listener.frameHook = [&] {
        glClearColor(0, 0, 1, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, 2, 1); // the bottom GL row
        glClearColor(1, 1, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        d.grabScreen(image);
    };
    ASSERT_TRUE(d.update());
    if (d.getWidth() != 2 || d.getHeight() != 2) {
        GTEST_SKIP() << "the window system made the window " << d.getWidth() << "x" << d.getHeight();
    }
    EXPECT_EQ(pixel(image, 0, 0), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(pixel(image, 1, 0), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(pixel(image, 0, 1), (std::vector<int>{0, 255, 255, 255}));
    EXPECT_EQ(pixel(image, 1, 1), (std::vector<int>{0, 255, 255, 255}));
}

TEST_F(DisplayTest, GrabRefusesImagesItCannotFill) {
    DisplayGL& d = open(false, 64, 48);
    Image none;
    EXPECT_EQ(messageOf([&] { d.grabScreen(none); }),
              "Image::operator->() - Attempt to dereference (NULL)ImageObject!");

    // After a resize the old grab image no longer fits: nothing is written past its end.
    Image small(new ImageObject(64, 48));
    d.resize(80, 60);
    EXPECT_EQ(messageOf([&] { d.grabScreen(small); }),
              "DisplayGL::grabScreen; The image is 64x48 pixels but the window is 80x60");

    // A cached image is read-only.
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / ("ro" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    ArchiveManager archives;
    archives.addArchive(dir.string() + "/");
    Image made(new ImageObject(80, 60));
    std::fill(made->getWriteData(), made->getWriteData() + 80 * 60 * 4, 0);
    ASSERT_TRUE(archives.saveImage("ro.png", made));
    Image cached;
    archives.loadImage(cached, "ro.png");
    EXPECT_EQ(messageOf([&] { d.grabScreen(cached); }), "ImageObbject::getWriteData, Access not allowed!");
    std::filesystem::remove_all(dir);

    d.close();
    Image fits(new ImageObject(80, 60));
    EXPECT_EQ(messageOf([&] { d.grabScreen(fits); }), "DisplayGL::grabScreen; No window is open");
}
