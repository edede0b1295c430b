#pragma once
// An X server of a test's own (Xvfb), for what would disturb the tests running beside it on the
// shared one: a window manager, or a name changed on the root window.

#include <sys/types.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace xtest {

// Starts a shell command in the background: its process id, then the number it writes (when asked).
inline pid_t startInBackground(const std::string& command, int* number = nullptr) {
    FILE* shell = popen((command + " & echo $!").c_str(), "r");
    int pid = -1;
    if (shell && std::fscanf(shell, "%d", &pid) == 1 && number && std::fscanf(shell, "%d", number) != 1) *number = -1;
    if (shell) pclose(shell);
    return pid;
}

// Whether a program can be started by its name: a test that needs one says it is missing, and what
// installs it, instead of failing at what the program would have done.
inline bool installed(const std::string& program) {
    return std::system(("command -v '" + program + "' >/dev/null 2>&1").c_str()) == 0;
}

// Started with the object, ready once started() is true, and killed with it.
class OwnXServer {
public:
    OwnXServer() { mPid = startInBackground("Xvfb -displayfd 3 -nolisten tcp -noreset 3>&1 >/dev/null 2>&1", &mNumber); }
    ~OwnXServer() {
        if (mPid > 0) kill(mPid, SIGKILL);
    }
    OwnXServer(const OwnXServer&) = delete;
    OwnXServer& operator=(const OwnXServer&) = delete;

    bool started() const { return mNumber >= 0; }
    std::string name() const { return ":" + std::to_string(mNumber); }
    // Ends the server with the signal (SIGINT as a Ctrl+C at its terminal ends it, SIGKILL as a crash)
    // and waits, a generous while at most, until it has gone: false when it is still there then.
    bool end(int signal) {
        if (mPid <= 0) return true;
        kill(mPid, signal);
        bool gone = false;
        for (int i = 0; i < 6000 && !(gone = ended(mPid)); ++i) usleep(10000);
        if (gone) mPid = -1;
        return gone;
    }

private:
    // The server is started by a shell that has ended: it is no child of the test, and whoever adopted
    // it may leave it a zombie a while.
    static bool ended(pid_t pid) {
        if (kill(pid, 0) != 0) return true;
        char path[64];
        std::snprintf(path, sizeof(path), "/proc/%d/stat", static_cast<int>(pid));
        FILE* stat = std::fopen(path, "r");
        char state = 'X';
        if (stat) {
            if (std::fscanf(stat, "%*d (%*[^)]) %c", &state) != 1) state = 'X';
            std::fclose(stat);
        }
        return state == 'Z' || state == 'X';
    }

    pid_t mPid = -1;
    int mNumber = -1;
};

// An X server of the test's own that is the default one (DISPLAY), for the test and the programs it
// starts, while the object lives; the common one is the default again after it.
class OwnDefaultXServer {
public:
    OwnDefaultXServer() {
        if (const char* common = getenv("DISPLAY")) mCommon = common;
        if (server.started()) setenv("DISPLAY", server.name().c_str(), 1);
    }
    ~OwnDefaultXServer() { mCommon.empty() ? unsetenv("DISPLAY") : setenv("DISPLAY", mCommon.c_str(), 1); }
    OwnDefaultXServer(const OwnDefaultXServer&) = delete;
    OwnDefaultXServer& operator=(const OwnDefaultXServer&) = delete;

    OwnXServer server;

private:
    std::string mCommon;
};

} // namespace xtest
