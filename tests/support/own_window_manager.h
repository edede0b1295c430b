#pragma once
// A window manager on an X server of the test's own (see own_x_server.h): it would disturb the
// tests running beside it on the shared one. Include it after the test framework, which the macros
// of Xlib (None, Bool) would break.

#include "own_x_server.h"

#include <X11/Xlib.h>

#include <chrono>
#include <string>
#include <thread>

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

} // namespace xtest
