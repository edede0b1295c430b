#pragma once
// A window manager on an X server of the test's own (see own_x_server.h): it would disturb the
// tests running beside it on the shared one. Include it after the test framework, which the macros
// of Xlib (None, Bool) would break.

#include "own_x_server.h"

#include <sys/socket.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace xtest {

// Whether a window manager runs on the X server: a client redirects the requests of the root
// window's children.
inline bool managed(Display* x) {
    XWindowAttributes root;
    return XGetWindowAttributes(x, DefaultRootWindow(x), &root) &&
           (root.all_event_masks & SubstructureRedirectMask) != 0;
}

// Waits, up to the given seconds, until a window manager runs on the named X server; where the
// manager is a child of the test's, no longer than it runs. "" once one runs, else what was waited for.
inline std::string waitUntilManaged(const std::string& display, double seconds, Child* manager = nullptr) {
    const auto deadline = deadlineIn(seconds);
    Display* x = XOpenDisplay(display.c_str());
    if (!x) return "could not connect to the X server '" + display + "'";
    bool is = managed(x);
    for (; !is && (!manager || manager->running()) && millisecondsUntil(deadline) > 0; is = managed(x))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    XCloseDisplay(x);
    if (is) return "";
    if (manager && !manager->running())
        return "the window manager " + manager->ended() + " before it took over the root window's children";
    return "no window manager took over the root window's children within " + std::to_string(static_cast<int>(seconds)) +
           " s";
}

// openbox on the named X server: it keeps the root window's children once started() is true, until
// stop() or the end of the object.
class OwnWindowManager {
public:
    explicit OwnWindowManager(const std::string& display, double seconds = 60) {
        if (!mOpenbox.start({"openbox", "--sm-disable"}, {"DISPLAY=" + display}, -1, seconds)) {
            mProblem = mOpenbox.missing() ? "openbox is missing: scripts/install-deps.sh installs it (apt-get install "
                                            "openbox)"
                                          : mOpenbox.problem();
            return;
        }
        mProblem = waitUntilManaged(display, seconds, &mOpenbox);
        if (!mProblem.empty()) mOpenbox.stop();
    }
    OwnWindowManager(const OwnWindowManager&) = delete;
    OwnWindowManager& operator=(const OwnWindowManager&) = delete;

    bool started() const { return mProblem.empty(); }
    // Why it did not start: what was waited for.
    const std::string& problem() const { return mProblem; }
    void stop() { mOpenbox.stop(); }

private:
    Child mOpenbox;
    std::string mProblem;
};

// A window manager of the test's own in a child process, on the named X server: it maps windows,
// grants every size asked for, and tells that it makes windows full screen, but makes the windows
// that asked so only when makeFullScreen() says so. That is the manager that gives a window the
// screen's size after the window was mapped at the size the program asked for.
class LateFullScreenManager {
public:
    explicit LateFullScreenManager(const std::string& display, double seconds = 60) {
        int ends[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
            mProblem = std::string("no socket for the window manager: ") + std::strerror(errno);
            return;
        }
        const pid_t parent = getpid();
        mPid = fork();
        if (mPid == 0) {
            endWithParent(parent);
            close(ends[0]);
            _exit(manage(display, ends[1]));
        }
        const int forkError = errno;
        close(ends[1]);
        mSocket = ends[0];
        if (mPid < 0) {
            mProblem = std::string("could not start the window manager: ") + std::strerror(forkError);
        } else if (!answered(seconds)) {
            if (waitpid(mPid, nullptr, WNOHANG) == mPid) {
                mPid = -1; // ended, and gone
                mProblem = "the window manager ended before it took over the root window's children";
            } else {
                mProblem = "the window manager did not take over the root window's children within " +
                           std::to_string(static_cast<int>(seconds)) + " s";
            }
        }
    }
    ~LateFullScreenManager() {
        if (mPid > 0) {
            kill(mPid, SIGKILL);
            waitpid(mPid, nullptr, 0);
        }
        if (mSocket >= 0) close(mSocket);
    }
    LateFullScreenManager(const LateFullScreenManager&) = delete;
    LateFullScreenManager& operator=(const LateFullScreenManager&) = delete;

    bool started() const { return mProblem.empty(); }
    // Why it did not start: what was waited for.
    const std::string& problem() const { return mProblem; }

    // Makes every window that has asked to be full screen so (the screen's size at its top left),
    // and waits, up to the given seconds, until the X server has done it: false where it has not.
    bool makeFullScreen(double seconds = 60) {
        return mPid > 0 && send(mSocket, "f", 1, MSG_NOSIGNAL) == 1 && answered(seconds);
    }

private:
    // Waits for the manager's word that it has done what it was told (started, first).
    bool answered(double seconds) {
        std::string word;
        return readWithin(mSocket, word, deadlineIn(seconds), true) && word == "\n";
    }

    static int ignoreError(Display*, XErrorEvent*) { return 0; } // a window gone meanwhile

    // The manager's process: answers a line on the channel once it manages the windows and after
    // every order, and ends with the channel's other end.
    static int manage(const std::string& name, int channel) {
        Display* x = XOpenDisplay(name.c_str());
        if (!x) return 1;
        XSetErrorHandler(&ignoreError);
        const ::Window root = DefaultRootWindow(x);
        XSelectInput(x, root, SubstructureRedirectMask | SubstructureNotifyMask);
        // The window the manager names as its own, naming itself, and what it does.
        const ::Window check = XCreateSimpleWindow(x, root, -1, -1, 1, 1, 0, 0, 0);
        const Atom checkName = XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", False);
        const Atom state = XInternAtom(x, "_NET_WM_STATE", False);
        const Atom fullScreen = XInternAtom(x, "_NET_WM_STATE_FULLSCREEN", False);
        const Atom supported[] = {state, fullScreen};
        for (const ::Window named : {check, root})
            XChangeProperty(x, named, checkName, XA_WINDOW, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&check), 1);
        XChangeProperty(x, root, XInternAtom(x, "_NET_SUPPORTED", False), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(supported), 2);
        XSync(x, False);
        if (!managed(x) || send(channel, "\n", 1, MSG_NOSIGNAL) != 1) return 1;
        std::vector<::Window> asked;
        for (;;) {
            while (XPending(x)) {
                XEvent event;
                XNextEvent(x, &event);
                if (event.type == MapRequest) {
                    XMapWindow(x, event.xmaprequest.window);
                } else if (event.type == ConfigureRequest) {
                    const XConfigureRequestEvent& request = event.xconfigurerequest;
                    XWindowChanges changes{request.x,     request.y,            request.width, request.height,
                                           request.border_width, request.above, request.detail};
                    XConfigureWindow(x, request.window, static_cast<unsigned>(request.value_mask), &changes);
                } else if (event.type == ClientMessage && event.xclient.message_type == state &&
                           event.xclient.data.l[0] != 0 && // not a removal
                           (static_cast<Atom>(event.xclient.data.l[1]) == fullScreen ||
                            static_cast<Atom>(event.xclient.data.l[2]) == fullScreen)) {
                    asked.push_back(event.xclient.window);
                }
            }
            XFlush(x);
            pollfd ready[2] = {{ConnectionNumber(x), POLLIN, 0}, {channel, POLLIN, 0}};
            if (poll(ready, 2, -1) < 0 && errno != EINTR) return 1;
            if (!(ready[1].revents & (POLLIN | POLLHUP))) continue;
            char order = 0;
            if (read(channel, &order, 1) != 1) return 0;
            const Screen* screen = DefaultScreenOfDisplay(x);
            for (const ::Window window : asked) {
                XMoveResizeWindow(x, window, 0, 0, static_cast<unsigned>(WidthOfScreen(screen)),
                                  static_cast<unsigned>(HeightOfScreen(screen)));
                XChangeProperty(x, window, state, XA_ATOM, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(&fullScreen), 1);
            }
            XSync(x, False);
            if (send(channel, "\n", 1, MSG_NOSIGNAL) != 1) return 1;
        }
    }

    pid_t mPid = -1;
    int mSocket = -1; // orders to the manager, its answers back
    std::string mProblem;
};

} // namespace xtest
