// The real program, run under X in a temporary directory with a set-up of the test's own: dumping,
// colours of the first effects, fatal errors and the settings written back on exit.

#include "am_archivemanager.h"
#include "e2e_process.h"

#include <gtest/gtest.h>

// After the test framework, which their macros (None, Bool) would break.
#include "../support/own_window_manager.h"
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <csignal>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

const std::string kProgram = HALCYRA_PROGRAM;

std::string setupXml(const std::string& title, const std::string& extra) {
    return "<?xml version=\"1.0\"?>\n<demo>\n\t<archive path=\"" HALCYRA_DEMO_DIR "\"/>\n" // the effects' own files
           "\t<display width=\"64\" height=\"48\" title=\"" + title + "\"/>\n" +
           extra + "</demo>\n";
}

// A one-second timeline: black, a flash at 0.5 s, white from 1.0 s.
const char* const kScript = R"(<script>
	<effect name="clear" start="0" end="1.2">
		<trigger name="white" start="1.0"/>
	</effect>
	<effect name="flash" start="0.5" end="1.2">
		<trigger name="base" start="0"/>
	</effect>
</script>
)";

std::string frameName(int n) {
    char name[64];
    std::snprintf(name, sizeof(name), "frames/f.%06d.png", n);
    return name;
}

int countFrames(const e2e::TempDir& dir) {
    int n = 0;
    while (dir.exists(frameName(n))) ++n;
    return n;
}

// The red, green and blue of the picture's centre.
struct Rgb {
    int r, g, b;
};
Rgb centre(const e2e::TempDir& dir, int frame) {
    norvane::am::ArchiveManager archives;
    archives.addArchive(dir.path());
    norvane::am::Image image;
    archives.loadImage(image, frameName(frame), -1, true);
    const int x = image->getWidth() / 2, y = image->getHeight() / 2;
    const unsigned char* p = image->getPixels() + (y * image->getWidth() + x) * 4;
    return Rgb{p[2], p[1], p[0]};
}

class DumpTest : public ::testing::Test {
protected:
    // Dumps the script; the run's log into out when given. extra goes at the end of the set-up, from
    // its line 8.
    void dump(const e2e::TempDir& dir, const std::string& title, const char* script = kScript,
              std::string* out = nullptr, const std::string& extra = "") {
        dir.write("setup.xml", setupXml(title, "\t<script filename=\"s.xml\"/>\n"
                                               "\t<dump name=\"frames/f.png\" rate=\"30\"/>\n"
                                               "\t<music filename=\"absent.ogg\"/>\n" + extra));
        dir.write("s.xml", script);
        const e2e::Result result = e2e::run(kProgram, dir.path(), 60);
        ASSERT_TRUE(result.ended) << "the dump did not stop by itself";
        ASSERT_EQ(result.status, 0) << result.out << result.err;
        if (out) *out = result.out;
    }
};

TEST_F(DumpTest, WritesOneFramePerStepAndStopsAtTheTimelineEnd) {
    e2e::TempDir dir;
    std::string out;
    dump(dir, "e2e-dump-count", kScript, &out);
    // 1.2 s at 30 frames per second: frames for 0, 1/30, ... 1.2 (the last one give or take).
    const int frames = countFrames(dir);
    EXPECT_GE(frames, 36);
    EXPECT_LE(frames, 37);
    EXPECT_NE(out.find("Dump ended: " + std::to_string(frames) + " frames on disk, 0 lost"), std::string::npos) << out;
    // The time bar and the editor are scaled to where the dump stops, not to a length kept for demos
    // without music.
    EXPECT_NE(out.find("demolength: 1.200000"), std::string::npos) << out;
    // The dump needs no music, but the video made from it will.
    EXPECT_NE(out.find("Set-up 'setup.xml', line 7: the music file 'absent.ogg' is not found; the video will need it"),
              std::string::npos)
        << out;

    // From a start mark, 1 s before the end: the frame on the end's time is not dumped, though the
    // start mark and the end come out as floats that put it a hair before the end.
    e2e::TempDir marked;
    dump(marked, "e2e-dump-marked", R"(<script><effect name="clear" start="0" end="1.32"/></script>)", &out,
         "\t<time start=\"0.32\"/>\n");
    EXPECT_EQ(countFrames(marked), 30);
    EXPECT_NE(out.find("Dump ended: 30 frames on disk, 0 lost"), std::string::npos) << out;

    // A timeline shorter than one step: one frame, and the count says so.
    e2e::TempDir single;
    dump(single, "e2e-dump-single", R"(<script><effect name="clear" start="0" end="0.02"/></script>)", &out);
    EXPECT_EQ(countFrames(single), 1);
    EXPECT_NE(out.find("Dump ended: 1 frame on disk, 0 lost"), std::string::npos) << out;
}

TEST_F(DumpTest, TwoRunsWriteTheSameFrames) {
    e2e::TempDir first, second;
    dump(first, "e2e-dump-a");
    dump(second, "e2e-dump-b");
    const int frames = countFrames(first);
    ASSERT_EQ(frames, countFrames(second));
    for (int n = 0; n < frames; ++n)
        ASSERT_EQ(first.read(frameName(n)), second.read(frameName(n))) << "frame " << n;
}

// The same timeline with an author's typing mistakes, and a set-up with one: each is named once in
// the log, with the file and the line, and the frames are those of the timeline without them.
TEST_F(DumpTest, MistakesInTheScriptAreNamedAndPlayAsBefore) {
    const char* const mistaken = R"(<script>
	<effect name="clear" start="0" end="1.2" strat="0.5">
		<trigger name="white" start="1.0" repeat="2" delay="0"/>
		<triger name="black" start="0.2"/>
		<trigger name="whit" start="0.3"/>
		<trigger name="black" start="0.1" repeat="-1"/>
	</effect>
	<effect name="flash" start="0.5" end="1.2">
		<trigger name="base" start="0"/>
		<spline name="alpah" type="smoth"><key time="0" value="1"/></spline>
	</effect>
	<effect name="planett" start="0" end="1"/>
	<effekt name="flash" start="0.1" end="1"/>
	<effect name="flash" start="0.2" end="ten"/>
</script>
)";
    e2e::TempDir clean, dir;
    std::string out;
    dump(clean, "e2e-dump-clean");
    dump(dir, "e2e-dump-mistakes", mistaken, &out, "\t<scirpt filename=\"s.xml\"/>\n");
    const std::string s = "Script 's.xml', line ";
    for (const std::string& line :
         {s + "2: unknown attribute 'strat' of effect",
          s + "3: attribute 'repeat' of trigger is 2 with no positive delay: every firing comes in the same frame",
          s + "4: unknown tag 'triger' in effect", s + "5: unknown trigger 'whit' of effect 'clear'",
          s + "6: attribute 'repeat' of trigger is negative: '-1', the trigger never fires",
          s + "10: attribute 'type' of spline is not square, linear or smooth: 'smoth', read as linear",
          s + "10: unknown spline 'alpah' of effect 'flash'", s + "12: unknown effect 'planett'",
          s + "13: unknown tag 'effekt' in script", s + "14: attribute 'end' of effect is not a number: 'ten', read as 0",
          s + "14: attribute 'end' of effect is not after its start 0.2: 'ten', the entry never plays",
          std::string("Set-up 'setup.xml', line 8: unknown tag 'scirpt' in demo")}) {
        const size_t at = out.find(line);
        EXPECT_NE(at, std::string::npos) << line << "\n" << out;
        EXPECT_EQ(out.find(line, at + 1), std::string::npos) << line;
    }
    const int frames = countFrames(clean);
    ASSERT_EQ(countFrames(dir), frames);
    for (int n = 0; n < frames; ++n) ASSERT_EQ(clean.read(frameName(n)), dir.read(frameName(n))) << "frame " << n;
}

TEST_F(DumpTest, ClearAndFlashColoursAtKnownFrames) {
    e2e::TempDir dir;
    dump(dir, "e2e-dump-colours");
    // Frame n shows the demo at n / 30 s.
    const Rgb black = centre(dir, 10);
    EXPECT_EQ(black.r, 0);
    EXPECT_EQ(black.g, 0);
    EXPECT_EQ(black.b, 0);
    const Rgb lit = centre(dir, 15); // the "base" trigger at 0.5 s: opaque white
    EXPECT_EQ(lit.r, 255);
    EXPECT_EQ(lit.g, 255);
    EXPECT_EQ(lit.b, 255);
    const Rgb half = centre(dir, 20); // 1/6 s later: half faded
    EXPECT_NEAR(half.r, 128, 2);
    const Rgb gone = centre(dir, 25); // 1/3 s later: transparent again
    EXPECT_EQ(gone.r, 0);
    const Rgb white = centre(dir, 30); // "white" from 1.0 s
    EXPECT_EQ(white.r, 255);
    EXPECT_EQ(white.g, 255);
    EXPECT_EQ(white.b, 255);
}

// The editor panel shown while dumping covers the window, not the frames: they hold the whole demo.
TEST_F(DumpTest, FramesAreWholeWhileTheEditorPanelIsShown) {
    e2e::TempDir dir;
    std::string layout = dir.read("layout.xml");
    const std::string hidden = "<frame id=\"main\" hidden=\"true\">";
    const size_t at = layout.find(hidden);
    ASSERT_NE(at, std::string::npos);
    layout.replace(at, hidden.size(), "<frame id=\"main\">");
    dir.write("layout.xml", layout);
    dump(dir, "e2e-dump-panel");
    norvane::am::ArchiveManager archives;
    archives.addArchive(dir.path());
    norvane::am::Image image;
    archives.loadImage(image, frameName(15), -1, true); // the flash: opaque white everywhere
    const int w = image->getWidth(), h = image->getHeight();
    for (const auto& [x, y] : {std::make_pair(1, 1), std::make_pair(w - 2, 1), std::make_pair(1, h - 2),
                               std::make_pair(w - 2, h - 2)}) {
        const unsigned char* p = image->getPixels() + (y * w + x) * 4;
        EXPECT_EQ(p[0] + p[1] + p[2], 3 * 255) << "at " << x << ", " << y;
    }
}

// The size of a dumped frame.
std::pair<int, int> frameSize(const e2e::TempDir& dir, int frame) {
    norvane::am::ArchiveManager archives;
    archives.addArchive(dir.path());
    norvane::am::Image image;
    archives.loadImage(image, frameName(frame), -1, true);
    return {image->getWidth(), image->getHeight()};
}

// A set-up that dumps a timeline of "clear" alone, end seconds long; the directory's path. A dump
// plays no sound: it has no music tag.
const char* const kDumpAt30 = "\t<dump name=\"frames/f.png\" rate=\"30\"/>\n";
const std::string& writeClearDump(const e2e::TempDir& dir, const std::string& title, const std::string& end,
                                  const char* setupFile = "setup.xml", const std::string& dumpTags = kDumpAt30) {
    dir.write(setupFile, setupXml(title, "\t<script filename=\"s.xml\"/>\n" + dumpTags));
    dir.write("s.xml", "<script><effect name=\"clear\" start=\"0\" end=\"" + end + "\"/></script>");
    return dir.path();
}

// The frames on disk that the closing line of a dump stopped early names, the line starting with
// "Dump stopped" and why (" by the user", ": the X display ':9' went away"); -1 without that line.
// The line says where the 30 frames per second reached: frame n shows the demo at n / 30 s.
int framesStopped(const std::string& out, const std::string& why) {
    const std::string line = "Dump stopped" + why + " at ";
    const size_t said = out.find(line);
    double at = -1, end = -1;
    int frames = -1;
    if (said == std::string::npos ||
        std::sscanf(out.c_str() + said + line.size(), "%lf s of %lf s: %d frames", &at, &end, &frames) != 3) {
        ADD_FAILURE() << out;
        return -1;
    }
    EXPECT_NEAR(at, frames / 30.0, 0.006) << out.substr(said);
    EXPECT_LT(at, end);
    return frames;
}

// The same, stopped by someone ("the user", "signal 15 (Terminated)").
int framesStoppedBy(const std::string& out, const std::string& by) { return framesStopped(out, " by " + by); }

// A dump of "clear" running in its window, for the test to drive.
struct ClearDump {
    ClearDump(const std::string& title, const std::string& end, const std::string& dumpTags = kDumpAt30)
        : process(kProgram, writeClearDump(dir, title, end, "setup.xml", dumpTags)), window(process, title) {}

    // Ends the dump with the key (Escape, q) before the timeline's end: the frames its log says are
    // on disk, -1 when it did not end so. The author chose to stop: the status is 0.
    int escape(const std::string& key = "Escape") {
        window.close(key);
        if (!process.wait(60)) return -1;
        EXPECT_EQ(process.status(), 0) << process.out() << process.err();
        return framesStoppedBy(process.out(), "the user");
    }

    e2e::TempDir dir;
    e2e::Process process;
    e2e::Window window;
};

// A window manager that keeps no window within its limits, as a tiling one keeps a window it tiles
// at its tile: it shows every window (at the given size, where one is given), grants none of their
// requests to resize, and resizes them itself. Serves the X server DISPLAY names from a thread of
// its own.
class TilingManager {
public:
    explicit TilingManager(int width = 0, int height = 0) : mX(XOpenDisplay(nullptr)) {
        if (!mX) return;
        XSelectInput(mX, DefaultRootWindow(mX), SubstructureRedirectMask);
        XSync(mX, False);
        mThread = std::thread([this, width, height] {
            while (!mStop) {
                {
                    std::lock_guard<std::mutex> lock(mMutex);
                    while (XPending(mX)) {
                        XEvent event;
                        XNextEvent(mX, &event);
                        if (event.type != MapRequest) continue;
                        if (width > 0) XResizeWindow(mX, event.xmaprequest.window, width, height);
                        XMapWindow(mX, event.xmaprequest.window);
                    }
                    XFlush(mX);
                }
                e2e::sleepSeconds(0.005);
            }
        });
    }
    ~TilingManager() {
        mStop = true;
        if (mThread.joinable()) mThread.join();
        if (mX) XCloseDisplay(mX);
    }
    void resize(const std::string& window, int width, int height) {
        std::lock_guard<std::mutex> lock(mMutex);
        XResizeWindow(mX, std::stoul(window), width, height);
        XFlush(mX);
    }

private:
    Display* mX;
    std::mutex mMutex;
    std::atomic<bool> mStop{false};
    std::thread mThread;
};

// The sample demo from 40 s to 44 s (clouds, and the render targets of "waxon" drawn into it),
// dumped at 96 x 54 and 30 frames per second: 120 frames.
std::string writeStretchDump(const e2e::TempDir& dir, const std::string& title, bool fullscreen) {
    std::ifstream in(HALCYRA_DEMO_DIR "/timeline.xml", std::ios::binary);
    std::string timeline((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t open = timeline.find("<script>"), close = timeline.rfind("</script>");
    dir.write("cut.xml", "<script><effect start=\"0\" end=\"44\">" + timeline.substr(open + 8, close - open - 8) +
                             "</effect></script>\n");
    dir.write("setup.xml", "<?xml version=\"1.0\"?>\n<demo>\n\t<time start=\"40\"/>\n\t<archive path=\"" HALCYRA_DEMO_DIR
                           "\"/>\n\t<display width=\"96\" height=\"54\" fullscreen=\"" +
                               std::string(fullscreen ? "on" : "off") + "\" title=\"" + title +
                               "\"/>\n\t<script filename=\"cut.xml\"/>\n" + kDumpAt30 + "</demo>\n");
    return dir.path();
}

// Runs the dump to its end; during it, once its window shows, during() (the window's id, pausing the
// dump around it with Space). Every frame is at 96 x 54, and equal byte for byte to the reference's
// where one is given.
void dumpStretch(const e2e::TempDir& dir, const std::string& title, bool fullscreen,
                 const std::function<void(e2e::Window& window)>& during, const e2e::TempDir* reference) {
    SCOPED_TRACE(title);
    e2e::Process process(kProgram, writeStretchDump(dir, title, fullscreen));
    if (during) {
        e2e::Window window(process, title);
        ASSERT_TRUE(window.found());
        // Space goes into the window's queue while the effects set up: the dump pauses at its start.
        ASSERT_GT(window.keys("space"), 0.0) << process.out();
        during(window);
        ASSERT_GT(window.keys("space"), 0.0) << process.out();
    }
    ASSERT_TRUE(process.wait(300)) << "the dump did not end";
    EXPECT_EQ(process.status(), 0) << process.out() << process.err();
    EXPECT_NE(process.out().find("Dump ended: 120 frames on disk, 0 lost"), std::string::npos) << process.out();
    ASSERT_EQ(countFrames(dir), 120);
    for (int n = 0; n < 120; ++n) {
        EXPECT_EQ(frameSize(dir, n), std::make_pair(96, 54)) << frameName(n);
        if (reference) {
            EXPECT_TRUE(dir.read(frameName(n)) == reference->read(frameName(n))) << frameName(n);
        }
    }
}

// A video's frames have the set-up's size and the same picture whatever the window manager does with
// the window: one that gives it another size from the start and again in the middle of the dump (as
// a tiling one does), or full screen (the frames were 0, then of the screen's size). The frames are
// drawn into an image of their own, which the window shows scaled.
TEST(DumpSizeTest, FramesHaveTheSetUpsSizeAndPictureWhateverTheWindowManagerDoes) {
    e2e::TempDir reference;
    dumpStretch(reference, "e2e-dump-size", false, nullptr, nullptr);
    {
        // The X server of the test's own is the program's and xdotool's while it lives.
        xtest::OwnDefaultXServer own;
        ASSERT_TRUE(own.server.started()) << own.server.problem();
        TilingManager manager(150, 100);
        ASSERT_EQ(xtest::waitUntilManaged(own.server.name(), 60), "");
        e2e::TempDir tiled;
        dumpStretch(tiled, "e2e-dump-size-tiled", false, [&](e2e::Window& window) {
            manager.resize(window.id(), 200, 60);
            window.clock(); // a frame drawn at that size
        }, &reference);
    }
    xtest::OwnDefaultXServer own;
    ASSERT_TRUE(own.server.started()) << own.server.problem();
    xtest::OwnWindowManager openbox(own.server.name());
    ASSERT_TRUE(openbox.started()) << openbox.problem();
    e2e::TempDir fullscreen;
    dumpStretch(fullscreen, "e2e-dump-size-fullscreen", true, nullptr, &reference);
}

// Frame n of a dump from a start mark shows the demo at the float nearest to the mark + n / rate,
// as the P key prints it: counted from the mark, not added to it in float steps.
TEST(DumpClockTest, FramesAreCountedFromTheStartMark) {
    ClearDump dump("e2e-dump-clock", "600", "\t<time start=\"16\"/>\n\t<dump name=\"frames/f.png\" rate=\"24\"/>\n");
    ASSERT_TRUE(dump.window.found());
    for (int i = 0; i < 20; ++i) { // floats lie 2 millionths apart here, and "%f" prints millionths
        const double clock = dump.window.clock(), n = std::round((clock - 16.0) * 24.0);
        EXPECT_NEAR(clock, static_cast<float>(16.0 + n / 24.0), 1e-6) << "frame " << n;
    }
    dump.window.close("Escape");
    EXPECT_TRUE(dump.process.wait(60));
}

// Escape during a long dump: every frame handed over is on disk, whole, numbered without a gap, and
// no temporary file is left behind.
TEST(DumpEndTest, EscapeLeavesEveryFrameHandedOverWholeOnDisk) {
    ClearDump dump("e2e-dump-escape", "600");
    ASSERT_TRUE(dump.window.found());
    for (int i = 0; i < 6000 && !dump.dir.exists(frameName(30)); ++i) e2e::sleepSeconds(0.01);
    ASSERT_TRUE(dump.dir.exists(frameName(30)));
    const int handedOver = dump.escape();
    ASSERT_GT(handedOver, 30);
    EXPECT_EQ(countFrames(dump.dir), handedOver);
    EXPECT_EQ(e2e::shell("ls " + dump.dir.file("frames") + " | wc -l"), std::to_string(handedOver) + "\n");
    for (int n = 0; n < handedOver; ++n)
        EXPECT_EQ(frameSize(dump.dir, n), std::make_pair(64, 48)) << frameName(n);
    EXPECT_EQ(dump.process.out().find("Could not write"), std::string::npos) << dump.process.out();
}

// A frame that cannot be written stops the dump with a failure status, named once with its cause;
// the folder holds the unbroken run of frames before it, and nothing after it.
TEST(DumpEndTest, AFrameThatCannotBeWrittenStopsTheDumpWithAFailureStatus) {
    e2e::TempDir blocked, file;
    writeClearDump(blocked, "e2e-dump-blocked", "600");
    std::filesystem::create_directories(blocked.file(frameName(30)));
    writeClearDump(file, "e2e-dump-file", "600");
    file.write("frames", "a file where the frames' folder should be");
    for (const auto& [dir, frames, cause] : {std::make_tuple(&blocked, 30, "Is a directory"),
                                             std::make_tuple(&file, 0, "Not a directory")}) {
        const e2e::Result result = e2e::run(kProgram, dir->path(), 120);
        ASSERT_TRUE(result.ended) << "the dump did not stop";
        EXPECT_EQ(result.status, 1) << result.out;
        const std::string lost = frameName(frames);
        EXPECT_NE(result.out.find("could not write the frame '" + lost + "': " + cause), std::string::npos)
            << result.out;
        EXPECT_EQ(result.out.find(lost), result.out.rfind(lost)) << "named more than once";
        EXPECT_NE(result.out.find("Dump stopped: " + std::to_string(frames) + " frames on disk, "), std::string::npos);
        for (int n = 0; n < frames; ++n) EXPECT_TRUE(dir->exists(frameName(n))) << frameName(n);
        if (frames > 0) { // the frames and the directory in the way of the lost one, nothing else
            EXPECT_EQ(e2e::shell("ls " + dir->file("frames") + " | wc -l"), std::to_string(frames + 1) + "\n");
        }
    }
}

// The X server held for this test's connection alone, as long as the object lives: every other
// program waits for it meanwhile.
struct HeldXServer {
    HeldXServer() : display(XOpenDisplay(nullptr)) {
        if (!display) return;
        XGrabServer(display);
        XSync(display, False);
    }
    ~HeldXServer() {
        if (display) XCloseDisplay(display); // which releases the server
    }
    HeldXServer(const HeldXServer&) = delete;
    HeldXServer& operator=(const HeldXServer&) = delete;
    Display* display;
};

// Stop signals as they reach a dump, each taken before the next is sent: how the program is
// launched, what is sent, and the signal whose number the status carries.
struct StopSignals {
    const char* name;
    int signal;
    bool terminal;                     // at a terminal of its own, where Ctrl+C is typed
    std::vector<std::string> launcher; // one that relays signals to the program
    void (*send)(e2e::Process&);
};

// Test names show the way the signals are sent.
void PrintTo(const StopSignals& signals, std::ostream* out) { *out << signals.name; }

void sendTwice(e2e::Process& process, int signal) {
    process.signal(signal);
    EXPECT_TRUE(process.taken(signal, 60));
    process.signal(signal);
    EXPECT_TRUE(process.taken(signal, 60));
}

void pressCtrlC(e2e::Process& process) {
    EXPECT_TRUE(process.pressCtrlC());
    EXPECT_TRUE(process.taken(SIGINT, 60));
}

// Ctrl+C at the terminal reaches the program from the kernel and, a moment later, from `timeout`,
// which relays its own copy (held stopped until the program has taken the first).
void pressCtrlCRelayed(e2e::Process& process) {
    process.signal(SIGSTOP, true);
    pressCtrlC(process);
    process.signal(SIGCONT, true);
    EXPECT_TRUE(process.relayed(SIGINT, 60));
    EXPECT_TRUE(process.taken(SIGINT, 60));
}

// Sent while the first one's close waits for the X server held here, so the run is still closing
// when the rest arrive, however fast it would close.
void sendWhileClosing(e2e::Process& process, const StopSignals& signals) {
    HeldXServer held;
    ASSERT_NE(held.display, nullptr);
    ASSERT_TRUE(process.waitsForInput(60));
    signals.send(process);
}

e2e::Launch launchFor(const StopSignals& signals) {
    e2e::Launch launch;
    launch.terminal = signals.terminal;
    launch.launcher = signals.launcher;
    return launch;
}

std::string stopSignalsName(const ::testing::TestParamInfo<StopSignals>& info) { return info.param.name; }

// One stop request, however it reaches the program, ends a dump as Escape does: every frame handed
// over is on disk without a hole, the settings changed with keys are written back, and the status
// and the closing line tell of the signal. The same signal again within a second is the same
// request: `timeout` sends it to the program and then to its process group, relays a Ctrl+C typed
// at the terminal, and a shell passes on the hang-up of a terminal closed under it. The log reaches
// its file as it is written, long before the end.
class DumpSignalTest : public ::testing::TestWithParam<StopSignals> {};

TEST_P(DumpSignalTest, EndsAsEscapeDoesWithTheSignalsStatus) {
    const StopSignals& signals = GetParam();
    const std::string title = std::string("e2e-dump-signal-") + signals.name;
    e2e::TempDir dir;
    e2e::Process process(kProgram, writeClearDump(dir, title, "600", "setup.local.xml"), {}, launchFor(signals));
    e2e::Window window(process, title);
    ASSERT_TRUE(window.found());
    for (int i = 0; i < 6000 && process.out().find("Loading effect 'waxon_draw' took") == std::string::npos; ++i)
        e2e::sleepSeconds(0.01);
    ASSERT_TRUE(process.running());
    ASSERT_NE(process.out().find("Loading effect 'waxon_draw' took"), std::string::npos) << "the log is held back";
    ASSERT_NE(window.keys("ctrl+o"), -1000.0); // the time bar off, a setting to write back
    for (int i = 0; i < 6000 && !dir.exists(frameName(30)); ++i) e2e::sleepSeconds(0.01);
    sendWhileClosing(process, signals);
    ASSERT_TRUE(process.wait(60));
    const int signal = signals.signal;
    EXPECT_EQ(process.status(), 128 + signal);
    const int frames =
        framesStoppedBy(process.out(), "signal " + std::to_string(signal) + " (" + strsignal(signal) + ")");
    EXPECT_GT(frames, 30);
    EXPECT_EQ(countFrames(dir), frames);
    EXPECT_EQ(e2e::shell("ls " + dir.file("frames") + " | wc -l"), std::to_string(frames) + "\n");
    EXPECT_NE(dir.read("setup.local.xml").find("show=\"off\""), std::string::npos) << dir.read("setup.local.xml");
}

INSTANTIATE_TEST_SUITE_P(
    Signals, DumpSignalTest,
    ::testing::Values(StopSignals{"Term", SIGTERM, false, {}, [](e2e::Process& p) { sendTwice(p, SIGTERM); }},
                      StopSignals{"Int", SIGINT, false, {}, [](e2e::Process& p) { sendTwice(p, SIGINT); }},
                      StopSignals{"CtrlCUnderTimeout", SIGINT, true, {"timeout", "600"}, pressCtrlCRelayed},
                      // The terminal closed: the kernel's hang-up, then the shell's.
                      StopSignals{"HangUp", SIGHUP, true, {},
                                  [](e2e::Process& p) {
                                      p.hangUp();
                                      EXPECT_TRUE(p.taken(SIGHUP, 60));
                                      p.signal(SIGHUP);
                                      EXPECT_TRUE(p.taken(SIGHUP, 60));
                                  }}),
    stopSignalsName);

// A second stop request while the first one closes the program ends it at once, without the
// closing line: another signal, Ctrl+C typed again at the terminal (under a launcher that relays
// each one too), or the same signal again more than a second after the first.
class DumpSecondSignalTest : public ::testing::TestWithParam<StopSignals> {};

TEST_P(DumpSecondSignalTest, EndsTheProgramAtOnce) {
    const StopSignals& signals = GetParam();
    const std::string title = std::string("e2e-dump-twice-") + signals.name;
    e2e::TempDir dir;
    e2e::Process process(kProgram, writeClearDump(dir, title, "600"), {}, launchFor(signals));
    e2e::Window window(process, title);
    ASSERT_TRUE(window.found());
    for (int i = 0; i < 6000 && !dir.exists(frameName(10)); ++i) e2e::sleepSeconds(0.01);
    sendWhileClosing(process, signals);
    ASSERT_TRUE(process.wait(60));
    if (signals.signal == 0) { // two at once: whichever is taken second ends the run
        EXPECT_TRUE(process.status() == 128 + SIGTERM || process.status() == 128 + SIGINT) << process.status();
    } else {
        EXPECT_EQ(process.status(), 128 + signals.signal);
    }
    EXPECT_EQ(process.out().find("Dump ended"), std::string::npos) << process.out();
    EXPECT_EQ(process.out().find("Dump stopped"), std::string::npos) << process.out();
}

INSTANTIATE_TEST_SUITE_P(
    Signals, DumpSecondSignalTest,
    ::testing::Values(
        // Held stopped, the program takes both at once when it goes on: the second one while closing.
        StopSignals{"TermAndInt", 0, false, {},
                    [](e2e::Process& p) {
                        p.signal(SIGSTOP);
                        p.signal(SIGTERM);
                        p.signal(SIGINT);
                        p.signal(SIGCONT);
                    }},
        StopSignals{"CtrlCTwice", SIGINT, true, {},
                    [](e2e::Process& p) {
                        pressCtrlC(p);
                        pressCtrlC(p);
                    }},
        StopSignals{"CtrlCTwiceUnderTimeout", SIGINT, true, {"timeout", "600"},
                    [](e2e::Process& p) {
                        pressCtrlCRelayed(p);
                        pressCtrlC(p);
                    }},
        StopSignals{"TermAgainAfterASecond", SIGTERM, false, {},
                    [](e2e::Process& p) {
                        p.signal(SIGTERM);
                        EXPECT_TRUE(p.taken(SIGTERM, 60));
                        e2e::sleepSeconds(1.5); // what makes it a second request, not a wait for an effect
                        p.signal(SIGTERM);
                        EXPECT_TRUE(p.taken(SIGTERM, 60));
                    }}),
    stopSignalsName);

// The X server going away during a dump (a desktop session that ends, or the virtual server of
// `xvfb-run` ended by the Ctrl+C that reaches the program too) ends the run as a stop request does:
// every frame handed over is on disk without a gap, the settings are written back, and the closing
// line names the display. The status is 1, or that of the stop signal that came first.
TEST(DumpLostDisplayTest, EndsAsAStopRequestAndLosesNothing) {
    for (const bool interrupted : {false, true}) {
        const std::string title = interrupted ? "e2e-dump-lost-x-ctrl-c" : "e2e-dump-lost-x";
        SCOPED_TRACE(title);
        xtest::OwnDefaultXServer own; // the program's and xdotool's
        ASSERT_TRUE(own.server.started()) << own.server.problem();
        e2e::TempDir dir;
        e2e::Process process(kProgram, writeClearDump(dir, title, "600", "setup.local.xml"));
        e2e::Window window(process, title);
        ASSERT_TRUE(window.found());
        ASSERT_NE(window.keys("ctrl+o"), -1000.0); // the time bar off, a setting to write back
        for (int i = 0; i < 6000 && !dir.exists(frameName(5)); ++i) e2e::sleepSeconds(0.01);
        ASSERT_TRUE(dir.exists(frameName(5)));
        if (interrupted) {
            // A terminal sends both their SIGINT; held stopped, the program takes its own first and
            // meets the server gone at its next request.
            process.signal(SIGSTOP);
            process.signalFirstThread(SIGINT);
            ASSERT_TRUE(own.server.end(SIGINT));
            process.signal(SIGCONT);
        } else {
            ASSERT_TRUE(own.server.end(SIGKILL));
        }
        ASSERT_TRUE(process.wait(60));
        EXPECT_EQ(process.status(), interrupted ? 128 + SIGINT : 1) << process.out() << process.err();
        const int frames = framesStopped(process.out(), ": the X display '" + own.server.name() + "' went away");
        EXPECT_NE(process.out().find(" frames on disk, 0 lost"), std::string::npos) << process.out();
        EXPECT_GE(frames, 6);
        EXPECT_EQ(countFrames(dir), frames);
        EXPECT_EQ(e2e::shell("ls " + dir.file("frames") + " | wc -l"), std::to_string(frames) + "\n");
        EXPECT_NE(dir.read("setup.local.xml").find("show=\"off\""), std::string::npos) << dir.read("setup.local.xml");
    }
}

// Once a dump has its closing line, the X server going away during the shut-down (the desktop
// session ending with the run) changes neither the ending nor the status: one closing line, at most
// a note that the display went away, status 0 and the settings written back. The program is held
// as the line appears, so that the server is gone before its last requests to it; where it had
// made them all already (the test came late on a loaded machine), it runs again.
TEST(DumpLostDisplayTest, AfterTheClosingLineChangesNeitherTheEndingNorTheStatus) {
    int reached = 0; // runs that met the loss in their shut-down
    for (int run = 0; run < 6 && reached == 0; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        xtest::OwnDefaultXServer own; // the program's
        ASSERT_TRUE(own.server.started()) << own.server.problem();
        e2e::TempDir dir;
        e2e::Process process(kProgram, writeClearDump(dir, "e2e-dump-lost-x-after", "0.5", "setup.local.xml"));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (process.running() && process.out().find("Dump ended: ") == std::string::npos &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        process.signal(SIGSTOP);
        ASSERT_TRUE(own.server.end(SIGKILL));
        process.signal(SIGCONT);
        ASSERT_TRUE(process.wait(60));
        const std::string out = process.out();
        EXPECT_EQ(process.status(), 0) << out << process.err();
        EXPECT_NE(out.find("Dump ended: 15 frames on disk, 0 lost"), std::string::npos) << out;
        EXPECT_EQ(out.find("Dump stopped"), std::string::npos) << out;
        EXPECT_EQ(out.find("went away at"), std::string::npos) << out;
        EXPECT_EQ(countFrames(dir), 15);
        EXPECT_NE(dir.read("setup.local.xml").find("<osd"), std::string::npos) << dir.read("setup.local.xml");
        if (out.find("The X display '" + own.server.name() + "' went away during the shut-down") != std::string::npos)
            ++reached;
    }
    EXPECT_GE(reached, 1) << "no run met the loss in its shut-down";
}

// The X server going away at any moment of the start (while the window manager is checked, the
// window library starts, the window and GL are made, the effects are set up, the first frames are
// drawn) ends the run with a line of the program's own and status 1: the display's loss, or the
// dump's closing line naming it, or, where the server was gone before the program reached it, that
// the window could not be opened. Runs at random moments of the first half second, more of them
// early, where the start is; a few at a time, each on an X server of its own.
//
// Mesa's software renderer (libGLX_mesa 22.3) ends the process with a segmentation fault where the
// server goes away while it loads its driver for the first window: it then uses the answer to a
// request it makes straight on the connection (whether MIT-SHM is there) without looking whether
// there is one, and there is none on a broken connection. No request of the program's comes between
// them. Such a run ends before its window opened; the test names every one and counts it apart.
TEST(LostDisplayAtStartTest, EndsWithALineOfTheProgramsOwn) {
    const int runs = 48, together = 6;
    const unsigned seed = std::random_device()();
    std::printf("Moments drawn from seed %u\n", seed);
    std::mt19937 random(seed);
    std::vector<double> delays; // seconds after the start, denser towards it
    for (int i = 0; i < runs; ++i) {
        const double at = (i + std::uniform_real_distribution<double>(0.0, 1.0)(random)) / runs;
        delays.push_back(0.5 * at * at);
    }
    std::vector<std::string> glCrashes;
    for (int first = 0; first < runs; first += together) {
        struct Run {
            e2e::TempDir dir;
            std::unique_ptr<xtest::OwnXServer> server;
            std::unique_ptr<e2e::Process> process;
            std::chrono::steady_clock::time_point end;
        };
        std::vector<std::unique_ptr<Run>> batch;
        for (int i = first; i < first + together && i < runs; ++i) {
            batch.emplace_back(new Run);
            Run& run = *batch.back();
            run.server.reset(new xtest::OwnXServer);
            ASSERT_TRUE(run.server->started()) << run.server->problem();
            // Every other run dumps: its closing line names the display.
            const std::string extra = i % 2 ? kDumpAt30 : "\t<music mute=\"nosound\"/>\n";
            run.dir.write("setup.xml", setupXml("e2e-lost-x-start", "\t<script filename=\"s.xml\"/>\n" + extra));
            run.dir.write("s.xml", "<script><effect name=\"clear\" start=\"0\" end=\"600\"/></script>");
        }
        for (size_t i = 0; i < batch.size(); ++i) {
            Run& run = *batch[i];
            e2e::Launch launch;
            launch.noInput = true; // started together, each at its moment
            run.process.reset(new e2e::Process(kProgram, run.dir.path(), {"DISPLAY=" + run.server->name()}, launch));
            run.end = std::chrono::steady_clock::now() +
                      std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                          std::chrono::duration<double>(delays[first + i]));
        }
        std::vector<size_t> order(batch.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return batch[a]->end < batch[b]->end; });
        for (size_t i : order) {
            std::this_thread::sleep_until(batch[i]->end); // the moment chosen, not a wait for an effect
            batch[i]->server->end(SIGKILL, 0);
        }
        for (size_t i = 0; i < batch.size(); ++i) {
            Run& run = *batch[i];
            const std::string name = run.server->name();
            const std::string what = "run " + std::to_string(first + i) + ", the server ended " +
                                     std::to_string(static_cast<int>(delays[first + i] * 1000)) + " ms after the start";
            ASSERT_TRUE(run.server->end(SIGKILL)) << what;
            ASSERT_TRUE(run.process->wait(60)) << what;
            const std::string out = run.process->out(), err = run.process->err();
            const bool opened = out.find("Opened window of resolution") != std::string::npos;
            // Built with AddressSanitizer, the program reports the fault and ends with status 1; the
            // report's first frame names the library.
            const size_t report = err.find("AddressSanitizer: SEGV");
            if ((run.process->killedBy() == SIGSEGV || report != std::string::npos) && !opened) {
                if (report != std::string::npos) {
                    const size_t frame = err.find("#0 ", report);
                    const std::string top =
                        frame == std::string::npos ? "" : err.substr(frame, err.find('\n', frame) - frame);
                    EXPECT_NE(top.find("libGLX_mesa"), std::string::npos) << what << "\n" << err;
                }
                glCrashes.push_back(what);
                continue;
            }
            EXPECT_EQ(run.process->status(), 1) << what << "\n" << out << err;
            const bool ours =
                out.find("The X display '" + name + "' went away while the window was being opened: the demo ends") !=
                    std::string::npos ||
                (out.find("The X display '" + name + "' went away at ") != std::string::npos &&
                 out.find(" s: the demo ends") != std::string::npos) ||
                out.find("Dump stopped: the X display '" + name + "' went away at ") != std::string::npos ||
                out.find("Could not open window: X11: Failed to open display " + name) != std::string::npos;
            EXPECT_TRUE(ours) << what << "\n" << out << err;
            EXPECT_EQ(err.find("XIO"), std::string::npos) << what << "\n" << err;
        }
    }
    for (const std::string& crash : glCrashes)
        std::printf("The GL library ended the process with a segmentation fault while the window was being opened: "
                    "%s\n",
                    crash.c_str());
    ::testing::Test::RecordProperty("gl_library_crashes", static_cast<int>(glCrashes.size()));
    EXPECT_LT(glCrashes.size(), static_cast<size_t>(runs / 2)) << "most runs crashed: not the case described above";
}

// A log pipe whose reader has gone (`| head`, or `| tee` ended by the same Ctrl+C) neither kills the
// program nor loses the frames or the settings: the run goes on to its end.
TEST(DumpLogPipeTest, AClosedPipeNeitherEndsTheRunNorLosesTheSettings) {
    e2e::TempDir dir;
    writeClearDump(dir, "e2e-dump-pipe", "1.2", "setup.local.xml");
    dir.write("run.sh", "#!/bin/sh\n{ '" + kProgram + "'; echo $? > status; } | true\n");
    std::filesystem::permissions(dir.file("run.sh"), std::filesystem::perms::owner_all);
    const e2e::Result result = e2e::run(dir.file("run.sh"), dir.path(), 60);
    ASSERT_TRUE(result.ended) << result.err;
    EXPECT_EQ(dir.read("status"), "0\n") << result.err;
    EXPECT_GE(countFrames(dir), 36);
    EXPECT_NE(dir.read("setup.local.xml").find("<osd "), std::string::npos) << dir.read("setup.local.xml");
}

// Started without a standard output (`program >&-`, as some launchers and services start programs),
// the run neither hangs nor loses anything: no file or connection takes the log's descriptor.
TEST(DumpLogPipeTest, NoStandardOutputAtAllNeitherHangsNorLosesTheRun) {
    e2e::TempDir dir;
    writeClearDump(dir, "e2e-dump-no-stdout", "1.2", "setup.local.xml");
    e2e::Launch launch;
    launch.stdoutClosed = true;
    const e2e::Result result = e2e::run(kProgram, dir.path(), 90, {}, launch);
    ASSERT_TRUE(result.ended) << "the run hangs";
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_GE(countFrames(dir), 36);
    EXPECT_NE(dir.read("setup.local.xml").find("<osd "), std::string::npos) << dir.read("setup.local.xml");
}

// Started with the hang-up and interrupt signals ignored (nohup, a background job), a dump goes on
// through both; a termination still ends it as Escape does, even one inherited as ignored.
TEST(DumpIgnoredSignalTest, StayIgnoredWhileTermStillEndsTheRun) {
    const std::string title = "e2e-dump-nohup";
    e2e::TempDir dir;
    e2e::Launch launch;
    launch.ignoredSignals = {SIGHUP, SIGINT, SIGTERM};
    e2e::Process process(kProgram, writeClearDump(dir, title, "600"), {}, launch);
    e2e::Window window(process, title);
    ASSERT_TRUE(window.found());
    process.signal(SIGHUP);
    process.signal(SIGINT);
    // Taken before the keys are read: a frame drawn after them shows the run went on.
    EXPECT_NE(window.clock(), -1000.0) << process.out();
    ASSERT_TRUE(process.running());
    process.signal(SIGTERM);
    ASSERT_TRUE(process.wait(60));
    EXPECT_EQ(process.status(), 128 + SIGTERM);
    EXPECT_NE(process.out().find("Dump stopped by signal 15 (Terminated) at "), std::string::npos) << process.out();
}

// Pausing a dump pauses its frames: after a pause and a resume, frame n still shows the demo at n / rate.
TEST(DumpPauseTest, APauseWritesNoFramesAndResumingRepeatsNone) {
    ClearDump dump("e2e-dump-pause", "600");
    ASSERT_TRUE(dump.window.found());
    ASSERT_NE(dump.window.keys("space"), -1000.0);
    for (int i = 0; i < 3; ++i) dump.window.clock(); // frames drawn while paused
    dump.window.keys("space");
    dump.window.clock();
    const double clock = dump.window.keys("space"); // paused again: no frame after this one
    ASSERT_GT(clock, 0.0);
    EXPECT_EQ(dump.escape(), std::lround(clock * 30.0) + 1) << "last clock " << clock;
}

// A run's folder gets the effects' folders of the built demo and nothing else a user left there,
// such as the frames of a video, which would count as frames of the run.
TEST(TempDirTest, TakesOnlyTheEffectsFoldersOfTheBuiltDemo) {
    const std::filesystem::path stray =
        std::filesystem::path(HALCYRA_DEMO_ASSETS) / ("frames-left-by-" + std::to_string(getpid()));
    std::filesystem::create_directories(stray);
    std::ofstream(stray / "f.000000.png") << "stale";
    e2e::TempDir dir;
    std::filesystem::remove_all(stray);
    EXPECT_FALSE(dir.exists(stray.filename().string()));
    for (const char* folder : e2e::EffectFolders) EXPECT_TRUE(dir.exists(folder)) << folder;
}

struct FatalCase {
    const char* name;
    const char* setup;    // null: no set-up file at all
    const char* script;   // null: no script file
    const char* expected; // the text after "error: "
};

class FatalErrorTest : public ::testing::TestWithParam<FatalCase> {};

// The set-up is the user's own "setup.local.xml": a refused start leaves it as it was.
TEST_P(FatalErrorTest, EndsWithTheCauseAndAFailureStatus) {
    const FatalCase& c = GetParam();
    e2e::TempDir dir;
    if (c.setup) dir.write("setup.local.xml", c.setup);
    if (c.script) dir.write("s.xml", c.script);
    const e2e::Result result = e2e::run(kProgram, dir.path(), 30);
    ASSERT_TRUE(result.ended);
    EXPECT_EQ(result.status, 1);
    std::string expected = c.expected;
    for (size_t at = expected.find("'setup.xml'"); at != std::string::npos; at = expected.find("'setup.xml'", at))
        expected.replace(at, 11, "'setup.local.xml'");
    EXPECT_NE(result.out.find("error: " + expected), std::string::npos) << result.out;
    EXPECT_EQ(dir.read("setup.local.xml"), c.setup ? c.setup : "");
    EXPECT_NE(result.err.find("An error has occured. The message was as follows:"), std::string::npos);
    // Each is found before the window opens, or by the display as it opens the window.
    EXPECT_EQ(result.out.find("Opened window"), std::string::npos) << result.out;
}

// The windowed program is the same program: the same errors, the same status.
TEST(WindowedProgramTest, BehavesAsTheConsoleProgram) {
    e2e::TempDir dir;
    const e2e::Result result = e2e::run(HALCYRA_WINDOWED_PROGRAM, dir.path(), 30);
    ASSERT_TRUE(result.ended);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.out.find("error: [Corvista] Could not load 'setup.[local.]xml'"), std::string::npos);
}

// Without a window system the error says so, not only that the window set up there did not open.
TEST(FatalErrorNoDisplayTest, NamesWhyTheWindowCouldNotOpen) {
    e2e::TempDir dir;
    dir.write("setup.xml", "<demo><display width=\"64\" height=\"48\"/><music mute=\"nosound\"/></demo>");
    const e2e::Result result = e2e::run(kProgram, dir.path(), 30, {"DISPLAY"}); // no DISPLAY at all
    ASSERT_TRUE(result.ended);
    EXPECT_EQ(result.status, 1);
    const size_t error = result.out.find("error: [Corvista] Could not open the window set up in 'setup.xml': "
                                         "Could not open window: ");
    ASSERT_NE(error, std::string::npos) << result.out;
    EXPECT_NE(result.out.find("DISPLAY", error), std::string::npos) << result.out;
}

// Where the window library cannot start (here a window manager that has exited is still named on
// the root window), the window is refused as it is asked for; a dump says how far it got, as for
// any window refused.
TEST(FatalErrorWindowManagerTest, ADumpRefusedAsTheWindowIsAskedForSaysHowFarItGot) {
    xtest::OwnXServer server;
    ASSERT_TRUE(server.started()) << server.problem();
    Display* x = XOpenDisplay(server.name().c_str());
    ASSERT_NE(x, nullptr);
    const Window root = DefaultRootWindow(x), gone = XCreateSimpleWindow(x, root, 0, 0, 1, 1, 0, 0, 0);
    const long named[1] = {static_cast<long>(gone)};
    XChangeProperty(x, root, XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", False), XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(named), 1);
    XDestroyWindow(x, gone);
    XCloseDisplay(x);
    e2e::TempDir dir;
    dir.write("setup.xml", "<demo><display width=\"64\" height=\"48\"/><script filename=\"s.xml\"/>"
                           "<dump name=\"f.png\"/></demo>");
    dir.write("s.xml", "<script><effect name=\"clear\" start=\"0\" end=\"1\"/></script>");
    const e2e::Result result = e2e::run(kProgram, dir.path(), 30, {"DISPLAY=" + server.name()});
    ASSERT_TRUE(result.ended);
    EXPECT_EQ(result.status, 1);
    const size_t closing = result.out.find("Dump stopped by an error at 0.00 s of 1.00 s: 0 frames on disk, 0 lost");
    ASSERT_NE(closing, std::string::npos) << result.out;
    EXPECT_NE(result.out.find("error: [Corvista] Could not open the window set up in 'setup.xml': DisplayGL: The "
                              "window manager named on the root window of the X display '" + server.name(),
                              closing),
              std::string::npos)
        << result.out;
}

INSTANTIATE_TEST_SUITE_P(
    Causes, FatalErrorTest,
    ::testing::Values(
        FatalCase{"NoSetup", nullptr, nullptr, "[Corvista] Could not load 'setup.[local.]xml'"},
        FatalCase{"AnotherRoot", "<config><display width=\"64\" height=\"48\"/></config>", nullptr,
                  "[Corvista] The root tag of 'setup.xml' is 'config': a set-up's root tag must be 'demo'"},
        FatalCase{"NoDisplay", "<demo><music mute=\"nosound\"/></demo>", nullptr,
                  "[Corvista] No 'display' tag in 'setup.xml'"},
        FatalCase{"NoMusicToPlay", "<demo><display width=\"64\" height=\"48\" title=\"e2e-f8\"/></demo>", nullptr,
                  "[Corvista] No music file in 'setup.xml': playing needs a 'music' tag with a 'filename'"},
        // A dump that can write no frame is refused, not reported as a dump of 0 frames.
        FatalCase{"DumpWithoutScript",
                  "<demo><display width=\"64\" height=\"48\" title=\"e2e-f9\"/><dump name=\"f.png\"/></demo>",
                  nullptr, "[Corvista] Nothing to dump in 'setup.xml': no timeline script was given"},
        FatalCase{"DumpStartAfterTheEnd",
                  "<demo><time start=\"200\"/><display width=\"64\" height=\"48\" title=\"e2e-f11\"/>"
                  "<script filename=\"s.xml\"/><dump name=\"f.png\"/></demo>",
                  "<script><effect name=\"clear\" start=\"0\" end=\"96\"/></script>",
                  "[Corvista] Nothing to dump in 'setup.xml': the timeline ends at 96.00 s, before the start time "
                  "200.00 s"},
        // The dump's first frame would already count as past the end: a float step before it.
        FatalCase{"DumpStartAFloatStepBeforeTheEnd",
                  "<demo><time start=\"95.99999\"/><display width=\"64\" height=\"48\" title=\"e2e-f12\"/>"
                  "<script filename=\"s.xml\"/><dump name=\"f.png\" rate=\"30\"/></demo>",
                  "<script><effect name=\"clear\" start=\"0\" end=\"96\"/></script>",
                  "[Corvista] Nothing to dump in 'setup.xml': the timeline ends at the start time, 96.00 s"},
        FatalCase{"DumpStartAFloatStepBeforeTheEndAnHourIn",
                  "<demo><time start=\"3599.9998\"/><display width=\"64\" height=\"48\" title=\"e2e-f13\"/>"
                  "<script filename=\"s.xml\"/><dump name=\"f.png\" rate=\"1000\"/></demo>",
                  "<script><effect name=\"clear\" start=\"0\" end=\"3600\"/></script>",
                  "[Corvista] Nothing to dump in 'setup.xml': the timeline ends at the start time, 3600.00 s"},
        FatalCase{"MissingScript",
                  "<demo><display width=\"64\" height=\"48\" title=\"e2e-f1\"/><script filename=\"gone.xml\"/>"
                  "<music mute=\"nosound\"/></demo>",
                  nullptr,
                  "[Corvista] Could not find the script: 'gone.xml' (the script named in 'setup.xml', line 1)"},
        FatalCase{"BadSetupXml", "<demo><display width=\"64\" height=48 title=\"x\"/><time start=\"1\"></demo",
                  nullptr, "[Corvista] Could not read 'setup.xml': (error at line"},
        FatalCase{"BadScriptXml",
                  "<demo><display width=\"64\" height=\"48\" title=\"e2e-f2\"/><script filename=\"s.xml\"/>"
                  "<music mute=\"nosound\"/></demo>",
                  "<script><effect name=\"clear\" start=\"0\" end=\"1\"></script", "[Corvista] Could not read the script 's.xml'"},
        FatalCase{"ScriptThatDoesNotLoad",
                  "<demo><display width=\"64\" height=\"48\" title=\"e2e-f3\"/><script filename=\"s.xml\"/>"
                  "<music mute=\"nosound\"/></demo>",
                  "<timeline><effect name=\"clear\" start=\"0\" end=\"1\"/></timeline>",
                  "[Corvista] Could not load the script 's.xml': "},
        FatalCase{"EndlessScript",
                  "<demo><display width=\"64\" height=\"48\" title=\"e2e-f7\"/><script filename=\"s.xml\"/>"
                  "<dump name=\"f.png\"/><music mute=\"nosound\"/></demo>",
                  "<script>\n<effect name=\"clear\" start=\"0\" end=\"inf\"/></script>",
                  "[Corvista] Could not load the script 's.xml': line 2: attribute 'end' of effect is not a finite "
                  "number: 'inf'"},
        FatalCase{"MissingMusic",
                  "<demo>\n<display width=\"64\" height=\"48\" title=\"e2e-f4\"/>\n<music filename=\"song.ogg\"/>"
                  "</demo>",
                  nullptr, "Could not open the file 'song.ogg'! (the music named in 'setup.xml', line 3)"},
        FatalCase{"BadDumpName",
                  "<demo><display width=\"64\" height=\"48\" title=\"e2e-f5\"/>\n<dump name=\"f.jpg\"/>"
                  "<music mute=\"nosound\"/></demo>",
                  nullptr, "Could not find something that could write to 'f.jpg': the dump name in 'setup.xml', line "
                           "2, must end in '.png'"},
        // Held as a float, the rate would be 0: the dump could never reach the timeline's end.
        FatalCase{"DumpRateHeldAsZero",
                  "<demo><display width=\"64\" height=\"48\" title=\"e2e-f10\"/><script filename=\"s.xml\"/>\n"
                  "<dump name=\"f.png\" rate=\"1e-300\"/></demo>",
                  "<script><effect name=\"clear\" start=\"0\" end=\"1\"/></script>",
                  "[Corvista] Bad dump rate '1e-300' for 'f.png' in 'setup.xml', line 2: frames per second must be at "
                  "least 3e-39 and at most 16777216"},
        FatalCase{"NegativeWindowSize",
                  "<demo><display width=\"64\" height=\"-5\" title=\"e2e-f6\"/><music mute=\"nosound\"/></demo>",
                  nullptr, "[Corvista] Bad window height '-5' in 'setup.xml'"},
        FatalCase{"WindowTooLargeToDraw",
                  "<demo><display width=\"20000\" height=\"576\" title=\"e2e-f7\"/><music mute=\"nosound\"/>"
                  "</demo>",
                  nullptr,
                  "[Corvista] Could not open the window set up in 'setup.xml': DisplayGL: A window of 20000x576 "
                  "was asked for and one of 20000x576 opened, but at most "},
        FatalCase{"WindowTooLargeForTheWindowSystem",
                  "<demo><display width=\"0\" height=\"2147483647\" title=\"e2e-f8\"/><music mute=\"nosound\"/>"
                  "</demo>",
                  nullptr,
                  "[Corvista] Could not open the window set up in 'setup.xml': DisplayGL: A window of 0x2147483647 "
                  "(2147483647x2147483647 with the missing side filled in) is larger than the window system holds: "
                  "at most 32767 pixels a side and 536870912 in all"}),
    [](const ::testing::TestParamInfo<FatalCase>& info) { return std::string(info.param.name); });

} // namespace
