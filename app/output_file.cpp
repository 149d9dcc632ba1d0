#include "app/output_file.h"

#include "document/design_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace {

// Bytes the files still accept before the fault; negative while none is set.
std::atomic<long long> acceptRemaining{-1};

// The folder part of a path ("." for a bare name) and its last part.
std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The name a chain of symbolic links at `path` ends on, existing or not (a link may point to
// a name that is yet to be made). At most 40 links are followed, as the kernel does; more is
// a loop (ELOOP). Returns false with errno set when a link cannot be read.
bool followLinks(std::string& path)
{
    for (int hops = 0; hops <= 40; ++hops) {
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0) return errno == ENOENT || errno == ENOTDIR;
        if (!S_ISLNK(info.st_mode)) return true;
        std::string target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 4095) + 1, '\0');
        const ssize_t n = readlink(path.c_str(), target.data(), target.size());
        if (n < 0) return false;
        target.resize(static_cast<std::size_t>(n));
        path = !target.empty() && target.front() == '/' ? target : folderOf(path) + "/" + target;
    }
    errno = ELOOP;
    return false;
}

// Writes all of `data` to `fd`; each round writes at least one byte or stops on the error.
int writeAll(int fd, std::string_view data)
{
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return ENOSPC;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

}  // namespace

void outputFailAfterBytes(long long bytes) { acceptRemaining = bytes < 0 ? -1 : bytes; }

bool sameFile(const std::string& a, const std::string& b)
{
    struct stat x {};
    struct stat y {};
    return stat(a.c_str(), &x) == 0 && stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

OutputFile::OutputFile(const std::string& path)
{
    if (path.empty()) {
        fail(ENOENT);
        return;
    }
    // What is there now decides the way: stat follows the links, so a link to a device is
    // written in place through the link itself.
    struct stat info {};
    const bool exists = stat(path.c_str(), &info) == 0;
    if (!exists && errno != ENOENT) {
        fail(errno);
        return;
    }
    if (exists && (!S_ISREG(info.st_mode) || info.st_nlink > 1)) {
        if (S_ISDIR(info.st_mode)) {
            fail(EISDIR);
            return;
        }
        inPlace_ = true;
        target_ = path;
        const int flags = O_WRONLY | O_CLOEXEC | (S_ISREG(info.st_mode) ? O_TRUNC : 0);
        do fd_ = ::open(path.c_str(), flags);
        while (fd_ < 0 && errno == EINTR);
        if (fd_ < 0) fail(errno);
        return;
    }

    target_ = path;
    if (!followLinks(target_)) {
        fail(errno);
        return;
    }
    // A name of our own beside the target (its name cut to 200 bytes, so that the temporary
    // name stays within the 255 a folder takes), made with O_EXCL so that two writers never
    // share one; the permissions of a new file follow the umask, as a created file's do.
    const std::string folder = folderOf(target_);
    // The process, a serial of its own and the clock tell writers apart; O_EXCL settles the rest.
    static std::atomic<unsigned> serial{0};
    const auto seed = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        temp_ = folder + "/." + nameOf(target_).substr(0, 200) + "." + std::to_string(getpid()) + "." +
                std::to_string(serial++) + "." +
                std::to_string((seed + static_cast<unsigned long long>(attempt) * 7919u) % 1000000u) + ".tmp";
        fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0 && errno != EEXIST && errno != EINTR) break;
    }
    if (fd_ < 0) {
        const int error = errno;
        temp_.clear();
        if (error == ENOENT || error == ENOTDIR) fail(error);
        else
            fail(error,
                 "no temporary file can be made in " + fullPath(folder) + (exists ? "; the old file is kept" : ""));
        return;
    }
    if (exists) {
        // The old file's permissions and, where the system lets us, its owner and group.
        if (fchmod(fd_, info.st_mode & 07777) != 0) {
            fail(errno, "the permissions of the old file cannot be kept");
            return;
        }
        if (fchown(fd_, info.st_uid, info.st_gid) != 0) {
            // Not ours to give away: the file stays ours, its group too.
        }
    }
}

OutputFile::~OutputFile() { discard(); }

void OutputFile::fail(int error, std::string_view what)
{
    if (!problem_.empty()) return;
    problem_ = std::strerror(error);
    if (!what.empty()) problem_ += " (" + std::string(what) + ")";
    discard();
}

void OutputFile::discard()
{
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
}

bool OutputFile::write(std::string_view data)
{
    if (fd_ < 0) return false;
    long long remaining = acceptRemaining.load();
    bool faulted = false;
    if (remaining >= 0 && static_cast<long long>(data.size()) > remaining) {
        data = data.substr(0, static_cast<std::size_t>(remaining));
        faulted = true;
    }
    if (remaining >= 0) acceptRemaining = faulted ? -1 : remaining - static_cast<long long>(data.size());
    if (const int error = writeAll(fd_, data); error != 0) {
        fail(error);
        return false;
    }
    if (faulted) {
        fail(ENOSPC);
        return false;
    }
    return true;
}

bool OutputFile::commit()
{
    if (fd_ < 0) return false;
    // A device or a FIFO has no disk to flush to: fsync then reports EINVAL or EROFS.
    if (fsync(fd_) != 0 && !(inPlace_ && (errno == EINVAL || errno == EROFS))) {
        fail(errno);
        return false;
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) {
        fail(errno);
        return false;
    }
    if (inPlace_) return true;
    if (std::rename(temp_.c_str(), target_.c_str()) != 0) {
        fail(errno);
        return false;
    }
    temp_.clear();
    // The rename itself on the disk: the folder's entry flushed.
    const int folder = ::open(folderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        fsync(folder);
        ::close(folder);
    }
    return true;
}

std::string writeWholeFile(const std::string& path, std::string_view text)
{
    OutputFile file(path);
    if (file.write(text) && file.commit()) return {};
    return file.problem();
}
