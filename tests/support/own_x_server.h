#pragma once
// Programs a test starts beside it: an X server of its own (Xvfb), for what would disturb the tests
// running beside it on the shared one (a window manager, a keyboard layout, a name changed on the
// root window), and a window manager there. They end with the object that started them, and with
// the test's process however that ends (killed by ctest at its time limit too). Every wait for them
// has a limit and, where it runs out, says what it waited for.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace xtest {

// Called in a child right after the fork, with the pid of the process that forked it: the kernel
// kills the child when the thread that forked it ends (so start children from the test's own
// thread), also where that process is killed. A parent that ended before the request was made is
// seen as another parent: the child ends then.
inline void endWithParent(pid_t parent) {
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(126);
}

// The time left until a deadline, in milliseconds for poll (0 once it has passed).
inline int millisecondsUntil(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Reads what the descriptor gives until its end (or, with toNewline, a newline) or the deadline.
// False when the deadline came first.
inline bool readWithin(int fd, std::string& text, std::chrono::steady_clock::time_point deadline,
                       bool toNewline = false) {
    char c = 0;
    while (!toNewline || text.find('\n') == std::string::npos) {
        pollfd ready{fd, POLLIN, 0};
        const int polled = poll(&ready, 1, millisecondsUntil(deadline));
        if (polled < 0 && errno == EINTR) continue;
        if (polled <= 0) return false;
        const ssize_t got = read(fd, &c, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        text += c;
    }
    return true;
}

inline std::chrono::steady_clock::time_point deadlineIn(double seconds) {
    return std::chrono::steady_clock::now() +
           std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
}

// A program started in the background, with standard input, output and error on /dev/null, killed
// with the object (see endWithParent for the test's end).
class Child {
public:
    Child() = default;
    ~Child() { stop(); }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Starts the command (its first word looked up on PATH) with these "NAME=value" entries added to
    // the environment and, where passed is a descriptor, that one as its descriptor 3. False, with
    // problem() saying why, where it could not be run.
    bool start(const std::vector<std::string>& command, const std::vector<std::string>& environment = {},
               int passed = -1, double seconds = 60) {
        auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
        std::vector<std::string> entries = environment;
        for (char** entry = environ; *entry; ++entry) {
            const std::string text = *entry;
            if (std::none_of(environment.begin(), environment.end(),
                             [&](const std::string& added) { return nameOf(added) == nameOf(text); }))
                entries.push_back(text);
        }
        std::vector<char*> argv, envp;
        for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
        for (const std::string& entry : entries) envp.push_back(const_cast<char*>(entry.c_str()));
        argv.push_back(nullptr);
        envp.push_back(nullptr);
        // The child writes the error of a failed exec here; a successful one closes it unwritten.
        int execError[2];
        const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
        if (null < 0 || pipe2(execError, O_CLOEXEC) != 0) {
            mProblem = "could not start " + command[0] + ": " + std::strerror(errno);
            if (null >= 0) close(null);
            return false;
        }
        const pid_t parent = getpid();
        mPid = fork();
        if (mPid == 0) {
            endWithParent(parent);
            if (dup2(null, 0) < 0 || dup2(null, 1) < 0 || dup2(null, 2) < 0) _exit(126);
            // As descriptor 3 without close-on-exec (a dup2 onto itself would keep that).
            if (passed >= 0 && (passed == 3 ? fcntl(3, F_SETFD, 0) : dup2(passed, 3)) < 0) _exit(126);
            execvpe(argv[0], argv.data(), envp.data());
            const int error = errno;
            (void)!write(execError[1], &error, sizeof(error));
            _exit(127);
        }
        const int forkError = errno;
        close(null);
        close(execError[1]);
        std::string said;
        const bool answered = mPid < 0 || readWithin(execError[0], said, deadlineIn(seconds));
        close(execError[0]);
        int error = 0;
        if (mPid < 0) {
            mProblem = "could not start " + command[0] + ": " + std::strerror(forkError);
        } else if (!answered) {
            mProblem = command[0] + " was not started within " + std::to_string(static_cast<int>(seconds)) + " s";
        } else if (said.size() >= sizeof(error)) {
            std::memcpy(&error, said.data(), sizeof(error));
            mProblem = "could not run " + command[0] + ": " + std::strerror(error);
            mMissing = error == ENOENT;
        }
        if (mProblem.empty()) return true;
        stop();
        return false;
    }

    // Whether it still runs; once it has ended, ended() says how.
    bool running() {
        if (mPid <= 0) return false;
        int status = 0;
        if (waitpid(mPid, &status, WNOHANG) == 0) return true;
        mEnded = WIFEXITED(status)     ? "ended with status " + std::to_string(WEXITSTATUS(status))
                 : WIFSIGNALED(status) ? "was killed by signal " + std::to_string(WTERMSIG(status))
                                       : "ended";
        mPid = -1;
        return false;
    }
    const std::string& ended() const { return mEnded; }
    const std::string& problem() const { return mProblem; }
    // Not started because the program is not installed.
    bool missing() const { return mMissing; }

    // Sends it the signal and waits, up to the given seconds, for its end: false when it still runs.
    bool end(int signal, double seconds = 60) {
        if (mPid > 0) kill(mPid, signal);
        const auto deadline = deadlineIn(seconds);
        while (running() && millisecondsUntil(deadline) > 0) usleep(10000);
        return !running();
    }
    void stop() { end(SIGKILL); }

private:
    pid_t mPid = -1;
    std::string mEnded;
    std::string mProblem;
    bool mMissing = false;
};

// An X server of the test's own (Xvfb): ready once started() is true, killed with the object.
class OwnXServer {
public:
    explicit OwnXServer(double seconds = 60) {
        const auto deadline = deadlineIn(seconds);
        int report[2];
        if (pipe2(report, O_CLOEXEC) != 0) {
            mProblem = std::string("no pipe for Xvfb's display number: ") + std::strerror(errno);
            return;
        }
        // -displayfd: Xvfb takes a free display number and writes it there once it takes clients.
        const bool running = mXvfb.start({"Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-noreset"}, {}, report[1],
                                         seconds);
        close(report[1]);
        std::string number;
        const bool answered = !running || readWithin(report[0], number, deadline, true);
        close(report[0]);
        if (!running) {
            mProblem = mXvfb.problem();
        } else if (!answered) {
            mProblem = "Xvfb did not tell its display number within " + std::to_string(static_cast<int>(seconds)) + " s";
        } else if (number.empty()) {
            mProblem = "Xvfb ended before it told its display number";
        } else if (number.find_first_not_of("0123456789\n") != std::string::npos) {
            mProblem = "Xvfb wrote '" + number + "' where its display number was due";
        } else {
            mNumber = std::atoi(number.c_str());
        }
        if (mNumber < 0) mXvfb.stop();
    }
    OwnXServer(const OwnXServer&) = delete;
    OwnXServer& operator=(const OwnXServer&) = delete;

    bool started() const { return mNumber >= 0; }
    std::string name() const { return ":" + std::to_string(mNumber); }
    // Ends the server with the signal (SIGINT as a Ctrl+C at its terminal ends it, SIGKILL as a crash)
    // and waits, a generous while by default, until it has gone: false when it is still there then.
    bool end(int signal, double seconds = 60) { return mXvfb.end(signal, seconds); }
    // Why it did not start: what was waited for.
    const std::string& problem() const { return mProblem; }

private:
    Child mXvfb;
    int mNumber = -1;
    std::string mProblem;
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
