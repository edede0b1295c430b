#pragma once
// An image of a fixed size that the display draws its frames into instead of the window, so that
// no window manager, resize or full-screen switch changes a frame: a framebuffer object with a
// colour and a depth buffer like the window's, the colours kept blue first as the window's. The
// window then shows it scaled to fit.

#include <GL/glew.h>

namespace norvane {
namespace display {

class FixedFrame {
public:
    // Makes the framebuffer in the current context: colour with or without alpha and depth of as
    // many bits as the window's, so that the frames are those a window of this size gives. Throws
    // where GL cannot make it.
    FixedFrame(int width, int height);
    ~FixedFrame();
    FixedFrame(const FixedFrame&) = delete;
    FixedFrame& operator=(const FixedFrame&) = delete;

    int getWidth() const { return mWidth; }
    int getHeight() const { return mHeight; }

    // Drawing goes into the frame from now on.
    void bind() const;
    // Reads the whole frame, bottom row first, four bytes a pixel, in the order GL keeps them in (no
    // conversion): true where that is red first, else blue first.
    bool read(unsigned char* pixels) const;

    // Where a window of the given size shows the frame: as large as fits with its shape kept,
    // centred (the rest is bars). x, y from the window's bottom left, in pixels.
    struct Placement {
        int x, y, width, height;
    };
    Placement placeIn(int windowWidth, int windowHeight) const;

    // Copies the frame into the window (framebuffer 0), placed as placeIn says, the bars black;
    // drawing then goes to the window. Leaves the scissor test off, the colour mask open and the
    // clear colour black: for the end of a frame.
    void show(int windowWidth, int windowHeight) const;

private:
    void release();

    int mWidth, mHeight;
    GLuint mFrameBuffer = 0;
    GLuint mColour = 0; // a texture, so that its channels' order can be asked for
    GLuint mDepth = 0;
    bool mRedFirst = false; // the order GL reads the colours in without converting them
};

} // namespace display
} // namespace norvane
