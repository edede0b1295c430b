#include "am_archive.h"
#include "nvn_system.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace norvane {
namespace am {

namespace {

// Creates every missing directory on the way to the file at path: at each separator that follows
// something other than '.' and separators (so leading "./" and "../" are left alone). The last
// component is the file itself and is not created.
bool createDirectories(const std::string& path) {
    bool named = false;
    for (size_t i = 0; i < path.size(); ++i) {
        const char c = path[i];
        if (c == '/' || c == '\\') {
            if (!named) continue;
            const std::string dir = path.substr(0, i);
            if (::mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) return false;
        } else if (c != '.') {
            named = true;
        }
    }
    return true;
}

bool writeAll(int fd, const char* bytes, size_t size) {
    while (size > 0) {
        const ssize_t done = ::write(fd, bytes, size);
        if (done < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += done;
        size -= static_cast<size_t>(done);
    }
    return true;
}

// The text up to and including the last '/' of path: its folder, or "" for a bare name.
std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Follows the symbolic links that path names (its last component) to the file a write must
// replace: a write through a link updates the link's target and leaves the link alone. A link to a
// file not yet there gives that file's path. False, with errno set, for a loop or an unreadable link.
bool followLinks(std::string& path) {
    for (int hop = 0; hop < 40; ++hop) {
        struct stat info;
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return true;
        char target[PATH_MAX];
        const ssize_t length = ::readlink(path.c_str(), target, sizeof(target));
        if (length < 0) return false;
        if (static_cast<size_t>(length) == sizeof(target)) {
            errno = ENAMETOOLONG;
            return false;
        }
        const std::string link(target, static_cast<size_t>(length));
        path = link[0] == '/' ? link : folderOf(path) + link;
    }
    errno = ELOOP;
    return false;
}

// The user's own write bit decides for a file the user owns, even where the system would let the
// user write anyway (as it lets root): a file its owner made read-only is not replaced.
bool writableByUser(const std::string& path, const struct stat& info) {
    if (info.st_uid == ::geteuid()) return (info.st_mode & S_IWUSR) != 0;
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

uint64_t randomBits() {
    uint64_t bits = 0;
    if (::getrandom(&bits, sizeof(bits), GRND_NONBLOCK) == static_cast<ssize_t>(sizeof(bits))) return bits;
    // Without the kernel's generator the clock and the thread tell writers apart well enough: the
    // exclusive create below settles any collision.
    struct timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    return (static_cast<uint64_t>(now.tv_sec) << 30) ^ static_cast<uint64_t>(now.tv_nsec) ^
           (static_cast<uint64_t>(::gettid()) << 40);
}

// A file being written may not be left behind under another name than its target's, even by a
// process ended mid-write (with _exit, by a second stop request). It is written without a name where
// the file system allows that, so it has a hidden name only from the moment it is written until it
// is renamed over its target; elsewhere it has one from its creation. Either name is noted here
// before the file gets it, for removeUnfinishedFiles.
//
// A slot is free, being filled in, noting a name, or taken by the remover; only lock-free atomics
// change it, so a signal handler can read it on any thread. A writer waits for a free slot while all
// are taken: the table bounds how many hidden names exist at once, never how many writers there are.
enum SlotState : int { kFree, kFilling, kNamed, kRemoving };
struct UnfinishedFile {
    std::atomic<int> state{kFree};
    char path[PATH_MAX];
};
UnfinishedFile gUnfinished[64];

// How many writers are giving a file its hidden name right now, and in the top bit whether the
// process is ending: then no writer gives one any more, and the remover waits out those that are.
constexpr unsigned kEnding = 1u << 31;
std::atomic<unsigned> gNaming{0};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<unsigned>::is_always_lock_free,
              "a signal handler reads the slots and the naming count");

std::atomic<bool> gUnnamedFiles{true};

bool ending() { return (gNaming.load() & kEnding) != 0; }

void pauseBriefly() {
    const struct timespec pause {0, 100000};
    ::nanosleep(&pause, nullptr); // async-signal-safe
}

// The hidden name of one file being written, in a slot of its own from before the file gets it until
// the writer has renamed or removed the file.
class TemporaryName {
public:
    TemporaryName() = default;
    ~TemporaryName() {
        if (!mSlot) return;
        // Taken by the remover, the slot stays taken: the process is ending.
        int expected = kNamed;
        if (!mSlot->state.compare_exchange_strong(expected, kFree) && expected == kFilling)
            mSlot->state.store(kFree);
    }
    TemporaryName(const TemporaryName&) = delete;
    TemporaryName& operator=(const TemporaryName&) = delete;

    // Gives a file in folder a fresh hidden name (".halcyra." and 8 letters or digits, so it fits
    // wherever the target's name fits): create(name) makes the file under that name, true when it
    // did, else false with errno set; a name taken already (EEXIST) is tried again with another.
    // False with errno set when no name was given: ECANCELED once the process is ending.
    template <class Create> bool give(const std::string& folder, Create create) {
        static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
        if (folder.size() + 18 > PATH_MAX) {
            errno = ENAMETOOLONG;
            return false;
        }
        if (!mSlot && !reserve()) return false;
        // Once the remover has taken the slot, it reads the name there.
        if (mSlot->state.load() != kFilling) {
            errno = ECANCELED;
            return false;
        }
        for (int attempt = 0; attempt < 100; ++attempt) {
            uint64_t bits = randomBits();
            char name[] = ".halcyra.xxxxxxxx";
            for (char* p = name + 9; *p; ++p, bits /= 36) *p = digits[bits % 36];
            folder.copy(mSlot->path, folder.size());
            std::memcpy(mSlot->path + folder.size(), name, sizeof(name));
            // The name is given in a section that a stop signal never interrupts on this thread (its
            // handler waits for the section to end) and that no writer enters once the process is ending.
            sigset_t stops, before;
            sigemptyset(&stops);
            for (int number : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stops, number);
            pthread_sigmask(SIG_BLOCK, &stops, &before);
            unsigned naming = gNaming.load();
            while (!(naming & kEnding) && !gNaming.compare_exchange_weak(naming, naming + 1)) {
            }
            bool named = false;
            int error = ECANCELED;
            if (!(naming & kEnding)) {
                mSlot->state.store(kNamed);
                named = create(mSlot->path);
                error = errno;
                int expected = kNamed;
                if (!named && !mSlot->state.compare_exchange_strong(expected, kFilling)) error = ECANCELED;
                gNaming.fetch_sub(1);
            }
            pthread_sigmask(SIG_SETMASK, &before, nullptr);
            if (named) return true;
            errno = error;
            if (error != EEXIST) return false;
        }
        return false;
    }

    // The name given; valid after give returned true.
    const char* path() const { return mSlot->path; }

private:
    // Takes a free slot, waiting while all are taken; false (ECANCELED) once the process is ending.
    bool reserve() {
        for (;;) {
            for (UnfinishedFile& slot : gUnfinished) {
                int expected = kFree;
                if (!slot.state.compare_exchange_strong(expected, kFilling)) continue;
                mSlot = &slot;
                return true;
            }
            if (ending()) {
                errno = ECANCELED;
                return false;
            }
            pauseBriefly();
        }
    }

    UnfinishedFile* mSlot = nullptr;
};

// A new file without a name in folder, for writing, with mode 0666 less the umask, as any new file;
// -1 with errno set where it cannot be made, or where the file system has no such files.
int openUnnamed(const std::string& folder, const std::string& target) {
    const char* directory = folder.empty() ? "." : folder.c_str();
    int fd = ::open(directory, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0 && errno == ENOENT && createDirectories(target))
        fd = ::open(directory, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    return fd;
}

// Gives the file without a name that fd holds the name path.
bool linkUnnamed(int fd, const char* path) {
    char opened[32];
    std::snprintf(opened, sizeof(opened), "/proc/self/fd/%d", fd);
    if (::linkat(AT_FDCWD, opened, AT_FDCWD, path, AT_SYMLINK_FOLLOW) == 0) return true;
    if (errno != ENOENT) return false;
    // Without /proc: the descriptor itself, where the kernel permits it.
    return ::linkat(fd, "", AT_FDCWD, path, AT_EMPTY_PATH) == 0;
}

// A new file in folder under a hidden name, for writing. It is created exclusively, so writers on
// other threads or in other processes never share one, and with mode 0666 less the umask.
int openNamed(TemporaryName& temporary, const std::string& folder, const std::string& target) {
    int fd = -1;
    const auto create = [&fd](const char* path) {
        fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        return fd >= 0;
    };
    if (temporary.give(folder, create)) return fd;
    if (errno != ENOENT || !createDirectories(target)) return -1;
    return temporary.give(folder, create) ? fd : -1;
}

std::string errorText(int error) {
    if (error == ECANCELED) return "the program is ending";
    return std::generic_category().message(error);
}

// Stores size bytes as the file at path; returns "" or the cause of the failure. The bytes go into
// a temporary file in the target's folder, renamed over the target: the target is replaced whole,
// keeping its permission bits, or left as it was.
std::string replaceFile(const std::string& path, const char* bytes, size_t size) {
    if (ending()) return errorText(ECANCELED);
    std::string target = path;
    if (!followLinks(target)) return errorText(errno);
    struct stat old;
    const bool replacing = ::stat(target.c_str(), &old) == 0;
    if (replacing && !writableByUser(target, old)) return "the file is read-only";
    const std::string folder = folderOf(target);
    TemporaryName temporary;
    // Where a file without a name cannot be made or named, a named one is written instead.
    for (bool unnamed = gUnnamedFiles.load();; unnamed = false) {
        const int fd = unnamed ? openUnnamed(folder, target) : openNamed(temporary, folder, target);
        if (fd < 0 && unnamed) continue;
        if (fd < 0) return errorText(errno);
        bool ok = writeAll(fd, bytes, size) && (!replacing || ::fchmod(fd, old.st_mode & 0777) == 0);
        int error = ok ? 0 : errno;
        bool named = !unnamed;
        if (ok && unnamed) {
            named = temporary.give(folder, [fd](const char* name) { return linkUnnamed(fd, name); });
            if (!named) {
                ok = false;
                error = errno;
                if (error != ECANCELED) {
                    ::close(fd);
                    continue;
                }
            }
        }
        if (::close(fd) != 0 && ok) {
            ok = false;
            error = errno;
        }
        if (ok && ::rename(temporary.path(), target.c_str()) != 0) {
            ok = false;
            error = errno;
        }
        if (ok) return std::string();
        if (named) ::unlink(temporary.path());
        return errorText(error);
    }
}

} // namespace

void removeUnfinishedFiles() noexcept {
    // Only async-signal-safe calls. The writers giving a name now end that in a moment; a few
    // seconds bound the wait all the same.
    gNaming.fetch_or(kEnding);
    const auto nanoseconds = [] {
        struct timespec now;
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
    };
    const long long start = nanoseconds();
    while ((gNaming.load() & ~kEnding) != 0 && nanoseconds() - start < 5000000000LL) pauseBriefly();
    for (UnfinishedFile& slot : gUnfinished) {
        int expected = kNamed;
        if (slot.state.compare_exchange_strong(expected, kRemoving)) ::unlink(slot.path);
    }
}

void useUnnamedTemporaryFiles(bool use) noexcept { gUnnamedFiles.store(use); }

ArchiveBase::~ArchiveBase() = default;

std::string ArchiveBase::store(FileDataHandle file) {
    return write(file) ? std::string() : std::string("the archive does not take files");
}

void ArchiveBase::refresh() {}

ArchiveDirectory::ArchiveDirectory(const std::string& path) : mRoot(path) {
    if (!mRoot.empty() && mRoot.back() != '/' && mRoot.back() != '\\') mRoot += "/";
}

FileDataHandle ArchiveDirectory::read(const std::string& name, std::string* cause) {
    // An absolute name points at its file itself ("/home/me/song.ogg").
    const bool absolute = !name.empty() && name[0] == '/';
    const std::string path = absolute ? name : mRoot + name;
    // A file that is there but cannot be read is missing too, with the cause for the caller.
    const auto unreadable = [&](const std::string& why) {
        if (cause) *cause = "Could not read '" + name + (absolute ? "" : "' from the folder '" + mRoot) + "': " + why;
        return FileDataHandle();
    };
    // Non-blocking open: a FIFO must not hang the lookup; it is refused below.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG) return FileDataHandle();
        return unreadable(errorText(errno));
    }
    struct stat info;
    std::string why;
    if (::fstat(fd, &info) != 0)
        why = errorText(errno);
    else if (S_ISDIR(info.st_mode))
        why = "it is a folder";
    else if (!S_ISREG(info.st_mode))
        why = "it is not a regular file";
    else if (info.st_size > INT_MAX)
        why = "it is too large (" + std::to_string(info.st_size) + " bytes; at most " + std::to_string(INT_MAX) +
              " are read)";
    if (!why.empty()) {
        ::close(fd);
        return unreadable(why);
    }
    const size_t size = static_cast<size_t>(info.st_size);
    char* bytes = size ? static_cast<char*>(std::malloc(size)) : nullptr;
    if (size && !bytes) {
        ::close(fd);
        return unreadable("there is not enough memory for it");
    }
    size_t got = 0;
    int error = 0;
    while (got < size) {
        const ssize_t done = ::read(fd, bytes + got, size - got);
        if (done < 0 && errno == EINTR) continue;
        if (done < 0) error = errno;
        if (done <= 0) break;
        got += static_cast<size_t>(done);
    }
    ::close(fd);
    if (got != size) {
        std::free(bytes);
        return unreadable(error ? errorText(error) : "it became shorter while it was read");
    }
    return FileDataHandle(new FileData(name, bytes, static_cast<int>(size)));
}

bool ArchiveDirectory::write(FileDataHandle file) {
    const std::string cause = store(file);
    if (cause.empty()) return true;
    if (!file.empty()) NVN_LOG("warning", "app", "Could not write '%s': %s", (mRoot + file->name).c_str(), cause.c_str());
    return false;
}

std::string ArchiveDirectory::store(FileDataHandle file) {
    if (file.empty() || file->size < 0 || (file->size > 0 && !file->bytes)) return "no file to write";
    return replaceFile(mRoot + file->name, file->bytes, static_cast<size_t>(file->size));
}

std::string ArchiveDirectory::remove(const std::string& name) {
    if (::unlink((mRoot + name).c_str()) == 0 || errno == ENOENT) return std::string();
    return errorText(errno);
}

} // namespace am
} // namespace norvane
