#pragma once
// The window library as the display uses it: GLFW 2 behaviour (key codes, character releases,
// a close callback with an answer, callbacks that report the current state when installed, an
// absolute wheel position) given on GLFW 3. dis_display_glfw.cpp is the one file that talks to GLFW.

#include <memory>
#include <string>

namespace norvane {
namespace display {
namespace glfw {

// GLFW 2 key codes. Printable keys (32..255) are their own codes: a key reports the character the
// keyboard layout prints on it, upper-cased (Latin-1; on a layout without one, its US place).
enum Key {
    KeySpecial = 256,
    KeyEsc = 257,
    KeyF1 = 258,
    KeyF25 = 282,
    KeyUp = 283,
    KeyDown = 284,
    KeyLeft = 285,
    KeyRight = 286,
    KeyLShift = 287,
    KeyRShift = 288,
    KeyLCtrl = 289,
    KeyRCtrl = 290,
    KeyLAlt = 291,
    KeyRAlt = 292,
    KeyTab = 293,
    KeyEnter = 294,
    KeyBackspace = 295,
    KeyInsert = 296,
    KeyDel = 297,
    KeyPageUp = 298,
    KeyPageDown = 299,
    KeyHome = 300,
    KeyEnd = 301,
    KeyKP0 = 302,
    KeyKP9 = 311,
    KeyKPDivide = 312,
    KeyKPMultiply = 313,
    KeyKPSubtract = 314,
    KeyKPAdd = 315,
    KeyKPDecimal = 316,
    KeyKPEqual = 317,
    KeyKPEnter = 318,
};

enum Action { Release = 0, Press = 1 };

// The GLFW 2 code of a GLFW 3 key; -1 for keys GLFW 2 did not have.
int toGlfw2Key(int glfw3Key);

using KeyFun = void (*)(int key, int action);
using CharFun = void (*)(int character, int action);
using MousePosFun = void (*)(double x, double y);
using MouseButtonFun = void (*)(int button, int action);
using MouseWheelFun = void (*)(double position);
using WindowCloseFun = int (*)(); // 0 keeps the window open
using WindowSizeFun = void (*)(int width, int height);
using WindowRefreshFun = void (*)();
using DrawableSizeFun = void (*)(); // makes GL take the window's size now
// The connection to the window system broke for good (the X server ended): gets the display's name
// as the window system gives it (":99").
using ConnectionLostFun = void (*)(const char* displayName);

// Process-wide calls.
// From now on, where a connection of the program's to the window system breaks for good (the X
// server ended), lost is called from inside whichever call met the break, instead of the window
// system's library ending the process with exit(), which would run destructors that make calls of
// the library, a window or GL (none can be made after it). Its connections are the one the check
// below opens, the library's, and whichever breaks while the library starts. Lost is to end the
// process itself; where it returns, the process ends at once with status 1, its standard output
// flushed. Set it before the check and the start, so that a loss at their first request is heard.
void hearConnectionLoss(ConnectionLostFun lost);
// Why the window library cannot start on this X display, described for the user, or "" (also when
// there is no X display to ask): a window manager that has exited and left its name on the root
// window, or a name there that names no window manager's window.
std::string unusableWindowManagerCheck();
// Starts the library.
bool init();
// Makes a round trip on the library's connection, where it has one. GL's own requests go out on
// that connection without the window system's library hearing them: a break they met first is
// heard here (the lost function of hearConnectionLoss is called), before a failure it caused is
// taken for another cause.
void confirmConnection();
void terminate();
double getTime();
void setTime(double time);
void sleep(double seconds);
void getVersion(int& major, int& minor, int& revision);
// The description of the window library's last error, or "" (then cleared).
std::string takeError();
// GLFW 2 filled in a window size that is missing: no side (0 or below) gives 640 x 480, one side
// gives the other at 4:3. GLFW 3 would refuse such a size or stop the program on it.
void fillInWindowSize(int& width, int& height);
// The largest window the window system holds. X keeps a side in 16 bits (a larger one wraps around
// or is an error that ends the process) and its coordinates in signed 16 bits, and the software
// renderer's image of the window breaks the client near 4 GiB (under Xvfb with Mesa a square of
// 32705 aborts in the X connection, 40000 x 27000 is a fatal BadValue, 65535 x 65535 a crash).
// With margin: at most 32767 pixels a side and 2^29 pixels (a 2 GiB image) in all.
const int MaxWindowSide = 32767;
const long long MaxWindowPixels = 1LL << 29;
bool windowSystemHolds(int width, int height);
// Cuts a size down to the largest the window system holds that is also at most maxWidth x maxHeight
// (a limit of 0 or below is none): each side to its limit, then the height to the pixel limit.
// True when the size was cut.
bool limitWindowSize(int& width, int& height, int maxWidth, int maxHeight);

// The one window and its context.
class Window {
public:
    Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    ~Window();

    // Makes the window (default colour bits, the given depth bits, no stencil) and makes its
    // context current; false when that failed. A missing size is filled in first (fillInWindowSize);
    // width and height then hold the size the window got (full screen, the video mode's). A window
    // that is not resizable keeps that size: the window system is told, before the window shows,
    // that it is its smallest and largest size (a tiling window manager floats such a window), and
    // its size limits are that size alone.
    bool open(int& width, int& height, int depthBits, bool fullscreen, bool resizable);
    void close();
    bool exists() const;

    // Event processing; the callbacks run inside. A window closed by a callback is hidden at once
    // and destroyed when the processing has returned. At the end, where no window manager keeps
    // the window within its limits and a drawable size callback is set, the window is sized back
    // within them and the callback runs with no other program of the window system served
    // meanwhile (no other callback runs then): a size GL takes there is within the limits.
    void pollEvents();
    // Waits for events at most timeout seconds, then ends as pollEvents does.
    void waitEvents(double timeout);

    // A missing size is filled in as when opening. A window that is not resizable keeps the new size.
    void setSize(int width, int height);
    // Where the window is past the size limits now, sizes it back within them: a window that is not
    // resizable to its own size, any other to the largest size within them (see limitWindowSize):
    // true then. Width and height get the size it has now, after that. Where no window manager
    // runs, the X server serves no other program between the query of the size and the sizing back
    // (held for those two requests alone; no callback runs meanwhile), so a resize by another
    // program cannot fall between them and be undone.
    bool sizeBackPastLimits(int& width, int& height);
    // Tells the window system the largest size the window may be resized to, a side of at most
    // MaxWindowSide and the given limit (0 or below: none); a window that is not resizable stays
    // told its own size as both its smallest and largest. A window manager follows it; without one,
    // the event processing sizes a window resized past it back.
    void setSizeLimits(int maxWidth, int maxHeight);
    // The size of the image GL draws into and reads from in this frame: where the event processing
    // held the size for GL (see pollEvents), the size GL took then, as it keeps that size until the
    // next buffer swap; else the window's size now, asked of the window system. 0 x 0 without a window.
    void getFramebufferSize(int& width, int& height) const;
    void setTitle(const std::string& title);
    void swapBuffers();
    void swapInterval(int interval);
    void setKeyRepeat(bool enabled);
    void setStickyKeys(bool enabled);

    // The window exists and is not closing.
    bool isOpened() const;
    bool isActive() const;
    bool isIconified() const;

    // The size, position and wheel callbacks are called at once with the current state.
    void setKeyCallback(KeyFun fun);
    void setCharCallback(CharFun fun);
    void setMousePosCallback(MousePosFun fun);
    void setMouseButtonCallback(MouseButtonFun fun);
    void setMouseWheelCallback(MouseWheelFun fun);
    void setWindowCloseCallback(WindowCloseFun fun);
    void setWindowSizeCallback(WindowSizeFun fun);
    void setWindowRefreshCallback(WindowRefreshFun fun);
    void setDrawableSizeCallback(DrawableSizeFun fun);

    struct State;

private:
    std::unique_ptr<State> mState;
};

} // namespace glfw
} // namespace display
} // namespace norvane
