/*
 * Support for the mesh-effect tests. Recorder, as a display listener, runs the script at a set
 * time on each frame and counts the primitives drawn when OpenGL 3.0 is present. It then reads the
 * finished picture back into a Frame. MeshEffectTest builds the archive, window and listener in
 * SetUp, and play sets the time, updates the display once, and stores the frame as a PNG. Frame's
 * measures work on RGBA bytes with the bottom row first, as glReadPixels returns them, so y
 * fractions count from the bottom.
 */
#include "meshfx_support.h"

#include "am_image.h"
#include "nvn_system.h"
#include "scr_reader.h"

#include <GL/glew.h>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace meshfx {

namespace {
// A pixel counts as lit when its strongest colour channel passes the threshold; alpha is ignored.
int brightest(const unsigned char* p) { return std::max(p[0], std::max(p[1], p[2])); }
} // namespace

int Frame::litCount(int threshold) const {
    int n = 0;
    for (size_t i = 0; i < rgba.size(); i += 4) n += brightest(&rgba[i]) > threshold;
    return n;
}

// Averages the channel over lit pixels only, and gives 0 when none are lit.
double Frame::litMean(int channel, int threshold) const {
    double sum = 0;
    int n = 0;
    for (size_t i = 0; i < rgba.size(); i += 4) {
        if (brightest(&rgba[i]) <= threshold) continue;
        sum += rgba[i + channel];
        ++n;
    }
    return n ? sum / n : 0.0;
}

double Frame::total() const {
    double sum = 0;
    for (size_t i = 0; i < rgba.size(); i += 4) sum += rgba[i] + rgba[i + 1] + rgba[i + 2];
    return sum;
}

// Mean absolute difference per byte, alpha included. It reads other over this frame's size, so
// both frames must be the same size.
double Frame::difference(const Frame& other) const {
    double sum = 0;
    for (size_t i = 0; i < rgba.size(); ++i) sum += std::abs(int(rgba[i]) - int(other.rgba[i]));
    return sum / static_cast<double>(rgba.size());
}

// Centre of the lit pixels in fractions of width and height, using pixel centres. One lit pixel at
// (0,0) in a 100×100 frame gives 0.005. Both results are -1 when nothing is lit.
void Frame::litCentre(double& x, double& y, int threshold) const {
    double sx = 0, sy = 0;
    int n = 0;
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i)
            if (brightest(at(i, j)) > threshold) {
                sx += i + 0.5;
                sy += j + 0.5;
                ++n;
            }
    x = n ? sx / n / width : -1;
    y = n ? sy / n / height : -1;
}

int Frame::litIn(double x0, double y0, double x1, double y1, int threshold) const {
    int n = 0;
    for (int j = static_cast<int>(y0 * height); j < static_cast<int>(y1 * height); ++j)
        for (int i = static_cast<int>(x0 * width); i < static_cast<int>(x1 * width); ++i)
            n += brightest(at(i, j)) > threshold;
    return n;
}

void Recorder::onFrame() {
    // The clear uses clearRed, so effects that clear only depth leave this red visible.
    glClearColor(clearRed, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const bool counting = GLEW_VERSION_3_0;
    if (counting) {
        // The query object is made once and reused; TearDown deletes it.
        if (!query) glGenQueries(1, &query);
        glBeginQuery(GL_PRIMITIVES_GENERATED, query);
    }
    // The script runs between begin and end, so primitives counts only what the effects drew for
    // this frame.
    if (script) script->update(time);
    if (counting) {
        glEndQuery(GL_PRIMITIVES_GENERATED);
        // Asking for GL_QUERY_RESULT waits until the count is ready.
        glGetQueryObjectuiv(query, GL_QUERY_RESULT, &primitives);
    }
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // The frame takes the viewport's size on every frame.
    frame.width = viewport[2];
    frame.height = viewport[3];
    frame.rgba.assign(static_cast<size_t>(frame.width) * frame.height * 4, 0);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, frame.width, frame.height, GL_RGBA, GL_UNSIGNED_BYTE, frame.rgba.data());
}

void MeshEffectTest::SetUp() {
    mArchives.reset(new norvane::am::ArchiveManager());
    ASSERT_GE(mArchives->addArchive(MESHFX_DEMO_DIR), 0);
    norvane::display::WindowMode mode;
    mode.title = "meshfx test";
    mode.width = Width;
    mode.height = Height;
    mDisplay.reset(new norvane::display::DisplayGL(mode));
    mDisplay->open();
    mDisplay->setMode(norvane::display::ModeUnpaced, 60);
    mDisplay->setArchive(mArchives.get());
    mRecorder.script = &mScript;
    mDisplay->addListener(&mRecorder);
}

void MeshEffectTest::TearDown() {
    if (mDisplay) mDisplay->removeListener(&mRecorder);
    if (mRecorder.query) glDeleteQueries(1, &mRecorder.query);
}

void MeshEffectTest::loadScript(const std::string& xml) {
    std::string error;
    ASSERT_TRUE(norvane::script::ScriptReader::loadScript(xml.data(), static_cast<int>(xml.size()), mScript, &error))
        << error;
    mScript.computeLength();
}

Frame MeshEffectTest::play(float t, const std::string& name) {
    mRecorder.time = t;
    // mRecorder.frame is read right after this call, as filled by the listener added in SetUp.
    EXPECT_TRUE(mDisplay->update());
    const Frame& frame = mRecorder.frame;
    // The picture, top row first, B G R A, as the PNG codec takes it.
    norvane::am::Image image(new norvane::am::ImageObject(frame.width, frame.height));
    unsigned char* out = image->getWriteData();
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x, out += 4) {
            // Frame rows start at the bottom, so image row y takes frame row height-1-y, and red
            // and blue swap places.
            const unsigned char* p = frame.at(x, frame.height - 1 - y);
            out[0] = p[2];
            out[1] = p[1];
            out[2] = p[0];
            out[3] = 255;
        }
    norvane::am::FileDataHandle png = mArchives->getImageManager()->saveImage(name + ".png", image);
    EXPECT_FALSE(png.empty());
    // The PNG reaches the frames folder only when encoding succeeded, and the folder is created
    // when needed.
    if (!png.empty()) {
        std::filesystem::create_directories(MESHFX_FRAMES_DIR);
        std::ofstream file(std::string(MESHFX_FRAMES_DIR) + "/" + name + ".png", std::ios::binary);
        file.write(png->bytes, png->size);
    }
    return frame;
}

// Returns the message of a norvane::Exception thrown by statement, or an empty string when nothing
// is thrown. Any other exception passes through.
std::string thrownText(void (*statement)(void*), void* context) {
    try {
        statement(context);
    } catch (const norvane::Exception& error) {
        return error.what();
    }
    return std::string();
}

} // namespace meshfx
