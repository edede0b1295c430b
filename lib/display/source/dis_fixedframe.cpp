#include "dis_fixedframe.h"

#include "dis_glcheck.h"
#include "nvn_system.h"

#include <algorithm>
#include <cmath>

namespace norvane {
namespace display {

namespace {

// The window's (framebuffer 0's) bits of a kind, asked while it is bound.
GLint windowBits(GLenum which) {
    GLint bits = 0;
    DIS_GL(glGetIntegerv(which, &bits));
    return bits;
}

GLenum depthFormat(GLint bits) {
    if (bits >= 32) return GL_DEPTH_COMPONENT32;
    if (bits >= 24) return GL_DEPTH_COMPONENT24;
    return GL_DEPTH_COMPONENT16;
}

} // namespace

FixedFrame::FixedFrame(int width, int height) : mWidth(width), mHeight(height) {
    if (!GLEW_EXT_framebuffer_object || !GLEW_EXT_framebuffer_blit)
        throw Exception("DisplayGL: A frame of a fixed size needs framebuffer objects "
                        "[GL_EXT_framebuffer_object, GL_EXT_framebuffer_blit]");
    GLint previous = 0;
    DIS_GL(glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &previous));
    DIS_GL(glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0));
    // Colour with the window's channels, kept blue first where GL lets the program choose (a format
    // without a size, given blue first), as an X window and the images keep them: reading the frame
    // and copying it into the window are then plain copies, as reading the window is. (The window's
    // own read format says red first where its colours are sRGB-capable, whatever their order.)
    const GLenum colourFormat = windowBits(GL_ALPHA_BITS) > 0 ? GL_RGBA : GL_RGB;
    const GLenum depth = depthFormat(windowBits(GL_DEPTH_BITS));
    GLint largest = 0, largestTexture = 0;
    DIS_GL(glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE_EXT, &largest));
    DIS_GL(glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largestTexture));
    largest = std::min(largest, largestTexture);
    GLint previousTexture = 0;
    DIS_GL(glGetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture));
    try {
        if (width <= 0 || height <= 0 || width > largest || height > largest)
            throw Exception("DisplayGL: A frame of %dx%d cannot be drawn: at most %dx%d", width, height, largest,
                            largest);
        DIS_GL(glGenFramebuffersEXT(1, &mFrameBuffer));
        DIS_GL(glGenTextures(1, &mColour));
        DIS_GL(glGenRenderbuffersEXT(1, &mDepth));
        DIS_GL(glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, mFrameBuffer));
        DIS_GL(glBindTexture(GL_TEXTURE_2D, mColour));
        DIS_GL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST));
        DIS_GL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST));
        DIS_GL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0));
        DIS_GL(glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(colourFormat), width, height, 0, GL_BGRA,
                            GL_UNSIGNED_BYTE, nullptr));
        DIS_GL(glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previousTexture)));
        DIS_GL(glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, mColour, 0));
        DIS_GL(glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, mDepth));
        DIS_GL(glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, depth, width, height));
        DIS_GL(glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
                                            mDepth));
        DIS_GL(glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0));
        // Mesa keeps a window's rows bottom up and draws into it flipped, which decides on which side
        // of a pixel's edge a point or a line lands: a frame kept as a window is draws the same pixels.
        if (GLEW_MESA_framebuffer_flip_y && glFramebufferParameteri)
            DIS_GL(glFramebufferParameteri(GL_FRAMEBUFFER_EXT, GL_FRAMEBUFFER_FLIP_Y_MESA, GL_TRUE));
        const GLenum status = glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
        if (status != GL_FRAMEBUFFER_COMPLETE_EXT)
            throw Exception("DisplayGL: A frame of %dx%d cannot be drawn: its framebuffer is incomplete (0x%x)",
                            width, height, static_cast<unsigned>(status));
        GLint order = GL_BGRA;
        DIS_GL(glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_FORMAT, &order));
        mRedFirst = order == GL_RGBA;
        DIS_GL(glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, static_cast<GLuint>(previous)));
    } catch (...) {
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, static_cast<GLuint>(previous));
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previousTexture));
        release();
        throw;
    }
}

FixedFrame::~FixedFrame() { release(); }

void FixedFrame::release() {
    // Zero names are skipped by GL.
    glDeleteFramebuffersEXT(1, &mFrameBuffer);
    glDeleteTextures(1, &mColour);
    glDeleteRenderbuffersEXT(1, &mDepth);
    mFrameBuffer = mColour = mDepth = 0;
}

void FixedFrame::bind() const { DIS_GL(glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, mFrameBuffer)); }

bool FixedFrame::read(unsigned char* pixels) const {
    GLint previous = 0;
    DIS_GL(glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING_EXT, &previous));
    DIS_GL(glBindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, mFrameBuffer));
    DIS_GL(glReadPixels(0, 0, mWidth, mHeight, mRedFirst ? GL_RGBA : GL_BGRA, GL_UNSIGNED_BYTE, pixels));
    DIS_GL(glBindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, static_cast<GLuint>(previous)));
    return mRedFirst;
}

FixedFrame::Placement FixedFrame::placeIn(int windowWidth, int windowHeight) const {
    if (windowWidth <= 0 || windowHeight <= 0) return Placement{0, 0, 0, 0};
    // The side that limits the scale fills the window; the other is rounded to whole pixels.
    const double scale =
        std::min(static_cast<double>(windowWidth) / mWidth, static_cast<double>(windowHeight) / mHeight);
    const int width = std::clamp(static_cast<int>(std::lround(mWidth * scale)), 1, windowWidth);
    const int height = std::clamp(static_cast<int>(std::lround(mHeight * scale)), 1, windowHeight);
    return Placement{(windowWidth - width) / 2, (windowHeight - height) / 2, width, height};
}

void FixedFrame::show(int windowWidth, int windowHeight) const {
    // What the frame's drawing left must not cut or tint the copy. Nothing is restored: the state
    // of every frame is reset at its start.
    DIS_GL(glDisable(GL_SCISSOR_TEST));
    DIS_GL(glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE));
    DIS_GL(glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0));
    const Placement at = placeIn(windowWidth, windowHeight);
    if (at.width < windowWidth || at.height < windowHeight) {
        DIS_GL(glClearColor(0.0f, 0.0f, 0.0f, 1.0f));
        DIS_GL(glClear(GL_COLOR_BUFFER_BIT));
    }
    if (at.width > 0) {
        DIS_GL(glBindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, mFrameBuffer));
        const bool sameSize = at.width == mWidth && at.height == mHeight;
        DIS_GL(glBlitFramebufferEXT(0, 0, mWidth, mHeight, at.x, at.y, at.x + at.width, at.y + at.height,
                                    GL_COLOR_BUFFER_BIT, sameSize ? GL_NEAREST : GL_LINEAR));
        DIS_GL(glBindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, 0));
    }
}

} // namespace display
} // namespace norvane
