// The file writer under faults: a write that fails half-way or is never finished leaves the
// old bytes, two writers at once leave one of their files whole, a full file system and a
// read-only one keep the old file, and the names that are no regular file (a device, a FIFO)
// or have more than one link are written in place.

#include "app/output_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <thread>

#include "support/test_files.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;

std::vector<std::string> filesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// A text of `bytes` bytes, every line telling which text it belongs to.
std::string textOf(char mark, std::size_t bytes)
{
    std::string line = std::string(60, mark) + "\r\n";
    std::string out;
    while (out.size() < bytes) out += line;
    out.resize(bytes);
    return out;
}

struct OutputFileTest : testing::Test {
    std::string folder = testFolder("output_file_");
    std::string path = folder + "coeffs.h";
    std::string old = textOf('o', 1124);
    void SetUp() override { writeFile(path, old); }
    void TearDown() override
    {
        outputFailAfterBytes(-1);
        std::filesystem::remove_all(folder);
    }
};

TEST_F(OutputFileTest, AWriteThatFailsHalfWayLeavesTheOldBytes)
{
    outputFailAfterBytes(500);
    OutputFile file(path);
    ASSERT_TRUE(file.isOpen());
    EXPECT_TRUE(file.write(textOf('a', 400)));
    EXPECT_FALSE(file.write(textOf('b', 400)));  // the disk fills up in the middle of this one
    EXPECT_EQ(file.problem(), "No space left on device");
    EXPECT_FALSE(file.commit());
    EXPECT_EQ(readFile(path), old);
    EXPECT_THAT(filesIn(folder), ElementsAre("coeffs.h"));

    // One fault only: the next write is whole.
    EXPECT_EQ(writeWholeFile(path, "new\r\n"), "");
    EXPECT_EQ(readFile(path), "new\r\n");
}

TEST_F(OutputFileTest, AWriteNeverCommittedLeavesTheOldBytes)
{
    {
        OutputFile file(path);
        ASSERT_TRUE(file.write(textOf('n', 5000)));
        // A crash, or an error of the caller, before the commit.
    }
    EXPECT_EQ(readFile(path), old);
    EXPECT_THAT(filesIn(folder), ElementsAre("coeffs.h"));
}

TEST_F(OutputFileTest, TwoWritersAtOnceLeaveOneWholeFile)
{
    const std::string a = textOf('a', 300000), b = textOf('b', 310000);
    std::atomic<bool> done{false};
    std::atomic<int> torn{0}, failed{0};
    auto writer = [&](const std::string& text) {
        for (int i = 0; i < 30; ++i)
            if (!writeWholeFile(path, text).empty()) ++failed;
    };
    // Whatever a reader finds at any moment is one of the three files, whole.
    std::thread reader([&] {
        while (!done) {
            const std::string seen = readFile(path);
            if (seen != old && seen != a && seen != b) ++torn;
        }
    });
    std::thread first(writer, std::cref(a)), second(writer, std::cref(b));
    first.join();
    second.join();
    done = true;
    reader.join();
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(torn, 0);
    const std::string last = readFile(path);
    EXPECT_TRUE(last == a || last == b);
    EXPECT_THAT(filesIn(folder), ElementsAre("coeffs.h"));
}

TEST_F(OutputFileTest, TheOldFilesPermissionsStay)
{
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    EXPECT_EQ(writeWholeFile(path, "new\r\n"), "");
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);

    // A new file gets what the umask leaves of rw-rw-rw-, as a created file does.
    const mode_t mask = umask(022);
    umask(mask);
    EXPECT_EQ(writeWholeFile(folder + "fresh.h", "x"), "");
    ASSERT_EQ(stat((folder + "fresh.h").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0666u & ~mask);
}

TEST_F(OutputFileTest, ASymbolicLinkIsFollowedToItsTarget)
{
    std::filesystem::create_symlink("coeffs.h", folder + "link.h");
    EXPECT_EQ(writeWholeFile(folder + "link.h", "through the link\r\n"), "");
    EXPECT_TRUE(std::filesystem::is_symlink(folder + "link.h"));
    EXPECT_EQ(readFile(path), "through the link\r\n");

    // A link to a name not made yet makes it.
    std::filesystem::create_symlink("later.h", folder + "ahead.h");
    EXPECT_EQ(writeWholeFile(folder + "ahead.h", "made\r\n"), "");
    EXPECT_TRUE(std::filesystem::is_symlink(folder + "ahead.h"));
    EXPECT_EQ(readFile(folder + "later.h"), "made\r\n");

    std::filesystem::create_symlink("loop2", folder + "loop1");
    std::filesystem::create_symlink("loop1", folder + "loop2");
    EXPECT_EQ(writeWholeFile(folder + "loop1", "x"), "Too many levels of symbolic links");
}

TEST_F(OutputFileTest, AFileWithTwoLinksIsWrittenInPlaceAndBothNamesSeeIt)
{
    std::filesystem::create_hard_link(path, folder + "other.h");
    OutputFile file(path);
    EXPECT_TRUE(file.inPlace());
    ASSERT_TRUE(file.write("both\r\n"));
    ASSERT_TRUE(file.commit()) << file.problem();
    EXPECT_EQ(readFile(folder + "other.h"), "both\r\n");
    EXPECT_EQ(std::filesystem::hard_link_count(path), 2u);
}

TEST_F(OutputFileTest, ADeviceIsWrittenInPlace)
{
    // A node of the null device of our own where the system lets us make one, so that a
    // writer that replaced it would not replace the machine's /dev/null.
    std::string null = folder + "null";
    if (mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) null = "/dev/null";
    OutputFile file(null);
    EXPECT_TRUE(file.inPlace());
    EXPECT_TRUE(file.write(textOf('d', 100000)));
    EXPECT_TRUE(file.commit()) << file.problem();
    struct stat info {};
    ASSERT_EQ(stat(null.c_str(), &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));

    // The full device reports the system's reason.
    EXPECT_EQ(writeWholeFile("/dev/full", "x"), "No space left on device");
}

TEST_F(OutputFileTest, AFifoIsWrittenInPlaceToItsReader)
{
    const std::string fifo = folder + "pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string text = textOf('f', 200000);
    std::string received;
    std::thread reader([&] { received = readFile(fifo); });
    EXPECT_EQ(writeWholeFile(fifo, text), "");
    reader.join();
    EXPECT_EQ(received, text);
    struct stat info {};
    ASSERT_EQ(lstat(fifo.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST_F(OutputFileTest, AFolderOrAMissingFolderIsReported)
{
    EXPECT_EQ(writeWholeFile(folder, "x"), "Is a directory");
    EXPECT_EQ(writeWholeFile(folder + "no/such/x.h", "x"), "No such file or directory");
    EXPECT_EQ(writeWholeFile("", "x"), "No such file or directory");
}

// A file system of its own, 64 KiB, where the test may mount one (as root).
struct SmallFileSystem : OutputFileTest {
    std::string mountPoint = folder + "small/";
    void SetUp() override
    {
        std::filesystem::create_directories(mountPoint);
        if (mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=64k") != 0)
            GTEST_SKIP() << "no tmpfs can be mounted here: " << std::strerror(errno);
        path = mountPoint + "coeffs.h";
        writeFile(path, old);
    }
    void TearDown() override
    {
        umount2(mountPoint.c_str(), MNT_DETACH);
        OutputFileTest::TearDown();
    }
    // Fills the file system up to about `free` bytes free.
    void fillUpTo(long long free)
    {
        struct statvfs fs {};
        ASSERT_EQ(statvfs(mountPoint.c_str(), &fs), 0);
        const long long available = static_cast<long long>(fs.f_bavail) * static_cast<long long>(fs.f_frsize);
        ASSERT_GT(available, free);
        writeFile(mountPoint + "filler", std::string(static_cast<std::size_t>(available - free), 'x'));
    }
};

TEST_F(SmallFileSystem, AListingTooLargeForWhatIsFreeLeavesTheOldOne)
{
    fillUpTo(4096);
    EXPECT_EQ(writeWholeFile(path, textOf('n', 8192)), "No space left on device");
    EXPECT_EQ(readFile(path), old);
    EXPECT_THAT(filesIn(mountPoint), ElementsAre("coeffs.h", "filler"));

    std::filesystem::remove(mountPoint + "filler");
    EXPECT_EQ(writeWholeFile(path, textOf('n', 8192)), "");
    EXPECT_EQ(readFile(path), textOf('n', 8192));
}

TEST_F(SmallFileSystem, AFolderThatTakesNoTemporaryFileLeavesTheOldOne)
{
    ASSERT_EQ(mount("tmpfs", mountPoint.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k"), 0);
    const std::string problem = writeWholeFile(path, "new\r\n");
    EXPECT_THAT(problem, testing::StartsWith("Read-only file system (no temporary file can be made in "));
    EXPECT_THAT(problem, HasSubstr("the old file is kept"));
    EXPECT_EQ(readFile(path), old);
}

}  // namespace
