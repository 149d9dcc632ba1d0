#pragma once
// Files of a test: reading and writing them whole, and a folder of the running test's own,
// so that tests may run side by side.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// A new, empty folder named after the running test (ending with '/').
inline std::string testFolder(const std::string& prefix)
{
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string folder = prefix + test->test_suite_name() + "_" + test->name();
    std::replace(folder.begin(), folder.end(), '/', '_');  // parameterized names hold slashes
    const std::string dir = testing::TempDir() + folder + "/";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}
