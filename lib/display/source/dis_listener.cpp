// Listeners, the dispatch of input and notifications, and the translation of window input into events.

#include "dis_display.h"
#include "dis_display_glfw.h"
#include "dis_glcheck.h"
#include "dis_listener.h"

#include <algorithm>

namespace norvane {
namespace display {

// A null display leaves the listener unregistered, and its destructor then does nothing.
Listener::Listener(DisplayGL* display) : mDisplay(display) {
    if (mDisplay) {
        mDisplay->addListener(this);
    }
}

// Unregistering means a dispatch already under way, which checks hasListener, passes over this
// listener instead of calling a destroyed one.
Listener::~Listener() {
    if (mDisplay) {
        mDisplay->removeListener(this);
        mDisplay = nullptr;
    }
}

// Returning 0 sets no redraw, stop or close bit, so dispatch goes on to the next listener.
int Listener::onMouseUp(Event*) { return 0; }
int Listener::onMouseDown(Event*) { return 0; }
int Listener::onMouseMove(Event*) { return 0; }
int Listener::onMouseWheel(Event*) { return 0; }
int Listener::onKeyDown(Event*) { return 0; }
int Listener::onKeyUp(Event*) { return 0; }
int Listener::onCharDown(Event*) { return 0; }
int Listener::onCharUp(Event*) { return 0; }
// Returning 0 lacks CloseRefuse, so by default a listener lets the display close.
int Listener::onCloseQuery() { return 0; }
void Listener::onResize(int, int) {}
void Listener::onIdle() {}
void Listener::onFrame() {}
void Listener::onIconify(bool) {}
void Listener::onActivate(bool) {}

// The newest listener goes last, so input reaches it first and notifications reach it last. On an
// open display it receives onResize with the current size at once. Nothing prevents adding the
// same listener twice.
void DisplayGL::addListener(Listener* listener) {
    mListeners.push_back(listener);
    if (mOpen) {
        listener->onResize(mWindowMode.width, mWindowMode.height);
    }
}

// Only the first matching entry is removed, and an unknown listener is ignored.
void DisplayGL::removeListener(Listener* listener) {
    auto it = std::find(mListeners.begin(), mListeners.end(), listener);
    if (it != mListeners.end()) {
        mListeners.erase(it);
    }
}

// A linear search, run by forEachListener once for each listener it visits.
bool DisplayGL::hasListener(const Listener* listener) const {
    return std::find(mListeners.begin(), mListeners.end(), listener) != mListeners.end();
}

template <typename Handler> void DisplayGL::forEachListener(Order order, Handler handler) {
    // The walk follows the list as it was when the dispatch began; a listener removed by an
    // earlier handler is passed over, one added joins from the next dispatch on.
    const std::vector<Listener*> listeners = mListeners;
    const size_t count = listeners.size();
    for (size_t i = 0; i < count; ++i) {
        // With three listeners, LastAddedFirst visits the indices 2, 1 and 0.
        Listener* listener = listeners[order == FirstAddedFirst ? i : count - 1 - i];
        if (!hasListener(listener)) {
            continue;
        }
        // A handler returning false ends the walk, and the remaining listeners are not called.
        if (!handler(listener)) {
            return;
        }
    }
}

void DisplayGL::dispatch(int (Listener::*handler)(Event*), Event* event) {
    forEachListener(LastAddedFirst, [this, handler, event](Listener* listener) {
        // Only the low byte of the result counts. Redraw is recorded even together with stop, but
        // stop ends the walk before the close bit is looked at.
        const int result = (listener->*handler)(event) & 0xff;
        if (result & ResultRedraw) {
            mRedraw = true;
        }
        if (result & ResultStop) {
            return false;
        }
        if (result & ResultClose) {
            // This is a nested walk over the listeners, run while the outer dispatch is still in
            // progress.
            requestClose();
        }
        return true;
    });
}

// Returns true only when the display is not open. An accepted close still returns false and shows
// only in mCloseRequested and mClosing. The first listener that refuses, newest first, stops the
// query.
bool DisplayGL::requestClose() {
    if (!mOpen) {
        return true;
    }
    bool refused = false;
    forEachListener(LastAddedFirst, [&refused](Listener* listener) {
        refused = (listener->onCloseQuery() & CloseRefuse) != 0;
        return !refused;
    });
    if (!refused) {
        mCloseRequested = true;
        mClosing = true;
    }
    return false;
}

void DisplayGL::resize(int width, int height) {
    if (!mOpen) {
        return;
    }
    const int oldWidth = mWindowMode.width, oldHeight = mWindowMode.height;
    mWindowMode.width = width;
    mWindowMode.height = height;
    // The new size is stored before the walk, while listeners are passed the previous width and
    // height.
    forEachListener(FirstAddedFirst, [oldWidth, oldHeight](Listener* listener) {
        listener->onResize(oldWidth, oldHeight);
        return true;
    });
    mRedraw = true;
}

void DisplayGL::notifyFrame() {
    forEachListener(FirstAddedFirst, [](Listener* listener) {
        // The GL status is checked around each listener's onFrame.
        DIS_GL_STATUS();
        listener->onFrame();
        DIS_GL_STATUS();
        return true;
    });
}

void DisplayGL::notifyIconified(bool iconified) {
    forEachListener(FirstAddedFirst, [iconified](Listener* listener) {
        listener->onIconify(iconified);
        return true;
    });
}

void DisplayGL::notifyActivated(bool active) {
    forEachListener(FirstAddedFirst, [active](Listener* listener) {
        listener->onActivate(active);
        return true;
    });
}

// Codes 0 to 255 and the range from Esc to right Alt are kept as they are. Tab, Enter and
// Backspace become 9, 13 and 8, and Insert to keypad Enter are shifted down by 3. Everything else
// is -1, which keyCallback drops.
int DisplayGL::translateKey(int key) {
    if (key >= 0 && key <= 255) {
        return key;
    }
    if (key >= glfw::KeyEsc && key <= glfw::KeyRAlt) {
        return key;
    }
    switch (key) {
    case glfw::KeyTab: return 9;
    case glfw::KeyEnter: return 13;
    case glfw::KeyBackspace: return 8;
    default: break;
    }
    if (key >= glfw::KeyInsert && key <= glfw::KeyKPEnter) {
        return key - 3;
    }
    return -1;
}

void DisplayGL::fillEvent(Event& event) const {
    event.x = mMouseX;
    event.y = mMouseY;
    // No division by a window without area.
    event.relX = mWindowMode.width > 0 ? mMouseX / static_cast<float>(mWindowMode.width) : 0.0f;
    event.relY = mWindowMode.height > 0 ? mMouseY / static_cast<float>(mWindowMode.height) : 0.0f;
    event.wheel = mWheel;
    static const struct {
        int key;
        int bit;
    } modifiers[] = {
        {glfw::KeyLShift, ModLeftShift}, {glfw::KeyRShift, ModRightShift}, {glfw::KeyLCtrl, ModLeftCtrl},
        {glfw::KeyRCtrl, ModRightCtrl},  {glfw::KeyLAlt, ModLeftAlt},      {glfw::KeyRAlt, ModRightAlt},
    };
    event.modifiers = 0;
    for (const auto& modifier : modifiers) {
        // A modifier counts when mKeyState holds its key as pressed.
        if (mKeyState[modifier.key]) {
            event.modifiers |= modifier.bit;
        }
    }
}

// Input goes only to the single instance, and only while it is open.
DisplayGL* DisplayGL::inputTarget() { return sInstance && sInstance->mOpen ? sInstance : nullptr; }

void DisplayGL::keyCallback(int key, int action) {
    DisplayGL* display = inputTarget();
    if (!display) {
        return;
    }
    const int code = translateKey(key);
    if (code < 0) {
        return;
    }
    // Every action other than a press counts as a release.
    const bool press = action == glfw::Press;
    // The state is stored before fillEvent, so a modifier that has just been pressed already
    // appears in its own event.
    display->mKeyState[code] = press ? 1 : 0;
    KeyEvent event;
    event.key = code;
    display->fillEvent(event);
    display->dispatch(press ? &Listener::onKeyDown : &Listener::onKeyUp, &event);
}

void DisplayGL::charCallback(int character, int action) {
    DisplayGL* display = inputTarget();
    if (!display) {
        return;
    }
    const bool press = action == glfw::Press;
    // Only characters below 256 are recorded: the codes above are the translated special keys.
    if (character >= 0 && character < 256) {
        display->mKeyState[character] = press ? 1 : 0;
    }
    KeyEvent event;
    event.key = character;
    display->fillEvent(event);
    display->dispatch(press ? &Listener::onCharDown : &Listener::onCharUp, &event);
}

void DisplayGL::mousePosCallback(double x, double y) {
    DisplayGL* display = inputTarget();
    if (!display) {
        return;
    }
    // The conversion happens first, so the position and the deltas are in frame pixels.
    display->toFramePixels(x, y);
    // Any motion cancels a pending double click.
    display->mLastPressTime = -1.0f;
    PointerEvent event;
    // The delta is old minus new, so moving 5 pixels right gives dx = -5.
    event.dx = display->mMouseX - static_cast<float>(x);
    event.dy = display->mMouseY - static_cast<float>(y);
    display->mMouseX = static_cast<float>(x);
    display->mMouseY = static_cast<float>(y);
    display->fillEvent(event);
    event.dWheel = 0;
    display->dispatch(&Listener::onMouseMove, &event);
}

void DisplayGL::mouseButtonCallback(int button, int action) {
    DisplayGL* display = inputTarget();
    if (!display) {
        return;
    }
    const bool press = action == glfw::Press;
    ButtonEvent event;
    event.doubleClick = false;
    display->fillEvent(event);
    event.button = button; // 0 left, 1 right, 2 middle as the window library numbers them
    if (press && button == 0) {
        const float t = display->getTime();
        const float since = t - display->mLastPressTime;
        // Presses at 1.0 and 1.5 give a double click. The timer is then cleared, so a press at 1.9
        // starts a new pair. since >= 0 rejects a clock that went backwards.
        if (display->mLastPressTime >= 0.0f && since >= 0.0f && since < 0.8f) {
            event.doubleClick = true;
            display->mLastPressTime = -1.0f;
        } else {
            display->mLastPressTime = t;
        }
    }
    display->dispatch(press ? &Listener::onMouseDown : &Listener::onMouseUp, &event);
}

void DisplayGL::mouseWheelCallback(double position) {
    DisplayGL* display = inputTarget();
    if (!display) {
        return;
    }
    PointerEvent event;
    // The library reports an absolute position, so moving from 3 to 5 gives dWheel = 2.
    event.dWheel = static_cast<float>(position) - display->mWheel;
    display->mWheel = static_cast<float>(position);
    display->fillEvent(event);
    event.dx = event.dy = 0;
    display->dispatch(&Listener::onMouseWheel, &event);
}

int DisplayGL::windowCloseCallback() {
    DisplayGL* display = sInstance;
    // Returns 1 with no instance or a closed display. An open display gives 0 and leaves the
    // closing to mClosing.
    return display ? (display->requestClose() ? 1 : 0) : 1;
}

void DisplayGL::windowSizeCallback(int width, int height) {
    if (sInstance) {
        sInstance->windowResized(width, height);
    }
}

void DisplayGL::drawableSizeCallback() {
    // Only an open display takes the new drawable size.
    if (sInstance && sInstance->mOpen) {
        sInstance->takeWindowSize();
    }
}

void DisplayGL::windowRefreshCallback() {
    if (sInstance) {
        sInstance->mRedraw = true;
    }
}

} // namespace display
} // namespace norvane
