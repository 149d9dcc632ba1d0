#pragma once
// The one way the programs write a file, whole or not at all. A regular file, or a name
// that does not exist yet, is written into a new temporary file in the same folder, flushed
// to the disk and then renamed over the name, so that a reader sees either the old bytes or
// all of the new ones, whatever fails in between (a full disk, a crash, a second writer).
// The new file keeps the old one's permissions; a symbolic link is followed, and its target
// is what is replaced. A name that is no regular file (a character device such as /dev/null,
// a FIFO, a socket) and a regular file with more than one hard link (whose other names must
// keep seeing it) are written in place, which is not atomic. Every failure is kept with the
// system's reason. A fault seam lets tests make a write fail part-way as a full disk would.

#include <string>
#include <string_view>

class OutputFile {
public:
    // Prepares the write of `path`: the temporary file is made, or the file in place opened
    // (a FIFO's open waits for its reader). isOpen() tells whether that worked.
    explicit OutputFile(const std::string& path);
    // Without a successful commit the temporary file is removed and the old file stays.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    // Writes all of `data`; false when the file is not open or a write failed.
    bool write(std::string_view data);
    // Flushes what was written to the disk and puts it in place of the old file; false when
    // any step failed since the file was prepared (nothing is then replaced).
    bool commit();

    // Whether the file is written in place (no temporary file, not atomic).
    bool inPlace() const { return inPlace_; }
    // Why the write failed: the system's reason ("No space left on device"), with what could
    // not be done where the reason alone does not say it; empty while nothing failed.
    const std::string& problem() const { return problem_; }

private:
    void fail(int error, std::string_view what = {});
    void discard();

    int fd_ = -1;
    bool inPlace_ = false;
    std::string target_;  // the file that is replaced or written: the path, its links followed
    std::string temp_;    // the temporary file beside it; empty when written in place
    std::string problem_;
};

// Writes `text` whole to `path`; on failure returns the problem (the system's reason).
// Empty when the file was written.
std::string writeWholeFile(const std::string& path, std::string_view text);

// Whether the two names name the same existing file (the same device and inode): through
// "./", a symbolic link or another hard link.
bool sameFile(const std::string& a, const std::string& b);

// Test hook: the files written from now on accept `bytes` bytes in all, and then the write
// fails with ENOSPC, as a disk that fills up would. One fault only; later files write normally.
// A negative count takes back a fault that has not hit yet.
void outputFailAfterBytes(long long bytes);
