#include "crv_platform.h"

#include "am_archive.h"
#include "dis_display.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fcntl.h>
#include <system_error>
#include <time.h>
#include <unistd.h>

namespace norvane::corvista::platform {

namespace {

std::atomic<int> gStopSignal{0};
// When the first stop signal came, on the monotonic clock, and whether the kernel has sent that
// signal since (a key typed at the terminal, a hang-up of the terminal); known once gStopKnown is set.
std::atomic<long long> gStopNanoseconds{0};
std::atomic<bool> gKernelSent{false};
std::atomic<bool> gStopKnown{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<long long>::is_always_lock_free &&
                  std::atomic<bool>::is_always_lock_free,
              "the signal handler needs lock-free numbers");

constexpr long long kSameRequestNanoseconds = 1000000000LL;

long long monotonicNanoseconds() {
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now); // async-signal-safe
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// Whether the kernel sent the signal (Ctrl+C typed at the terminal, a hang-up of the terminal)
// rather than a process.
bool sentByKernel(const siginfo_t* info) {
    return !info || !(info->si_code == SI_USER || info->si_code == SI_QUEUE || info->si_code == SI_TKILL);
}

// Only async-signal-safe work: numbers, a flag for the display loop, or _exit. The first signal
// asks the loop to close. Within a second, the same signal again is the same request as it reaches
// the program by other ways: a launcher such as `timeout` relays its own copy of a Ctrl+C, and a
// shell sends its jobs a hang-up besides the terminal's own. Only the kernel's own twice (Ctrl+C
// typed again) is a second request. A second request, another stop signal or the same one later
// ends the closing process at once, leaving no half-written file behind: only writers that are
// giving a file its hidden name at this moment finish that first, and no writer gives one after.
extern "C" void onStopSignal(int number, siginfo_t* info, void*) {
    const bool kernel = sentByKernel(info);
    const long long now = monotonicNanoseconds();
    int none = 0;
    if (gStopSignal.compare_exchange_strong(none, number)) {
        gStopNanoseconds.store(now);
        gKernelSent.store(kernel);
        gStopKnown.store(true);
        display::DisplayGL::requestCloseSoon();
        return;
    }
    // The first one may still be being noted on another thread, never on this one: a handler runs
    // with the stop signals blocked.
    while (!gStopKnown.load()) {
    }
    if (number == none && now - gStopNanoseconds.load() < kSameRequestNanoseconds &&
        !(kernel && gKernelSent.exchange(true)))
        return;
    am::removeUnfinishedFiles();
    _exit(128 + number);
}

} // namespace

void openClosedStandardFiles() {
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free descriptor is this one, as those below it are open.
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0 && null != descriptor) {
            dup2(null, descriptor);
            close(null);
        }
    }
}

void closeOnStopSignals() {
    const int stopSignals[] = {SIGINT, SIGTERM, SIGHUP};
    struct sigaction action {};
    action.sa_sigaction = onStopSignal;
    sigemptyset(&action.sa_mask);
    for (int number : stopSignals) sigaddset(&action.sa_mask, number);
    action.sa_flags = SA_SIGINFO | SA_RESTART; // reads and writes in progress go on
    for (int number : stopSignals) {
        // A hang-up or an interrupt that the launcher ignores (nohup, a background job of a shell
        // without job control) stays ignored; a termination is always a request to stop.
        struct sigaction inherited {};
        if (number != SIGTERM && sigaction(number, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN)
            continue;
        sigaction(number, &action, nullptr);
    }
    // A log pipe whose reader has gone (`| head`, or `| tee` ended by the same Ctrl+C) must not kill
    // the program in the middle of a frame or before the settings are written back: writes to it
    // fail instead, and the run goes on.
    std::signal(SIGPIPE, SIG_IGN);
}

int stopSignal() { return gStopSignal.load(); }

void exitAtOnce(int status) {
    std::fflush(nullptr);
    _exit(status);
}

void messageBox(const std::string& caption, const std::string& text) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n%s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
}

std::string modulePath() {
    std::error_code error;
    const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
}

double processSeconds() {
    using Clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

} // namespace norvane::corvista::platform
