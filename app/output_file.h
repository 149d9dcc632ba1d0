#pragma once
// The one way the file commands write a file: open, write, close, each reporting
// failure, with a fault seam so that tests can make a write fail part-way as a full disk
// would.

#include <cstdio>
#include <string>
#include <string_view>

class OutputFile {
public:
    // mode "wb" creates or truncates, "r+b" opens an existing file for writing at its end.
    OutputFile(const std::string& path, const char* mode);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    bool isOpen() const { return file_ != nullptr; }
    // Writes all of `data`; false when the file is not open or the write is short.
    bool write(std::string_view data);
    // Flushes and closes; false when anything written did not reach the file.
    bool close();

private:
    std::FILE* file_ = nullptr;
};

// Test hook: the files written from now on accept `bytes` bytes in all, and then the
// writes fail until the file they failed in is closed, as a disk that fills up would.
// One fault only; later files write normally.
void outputFailAfterBytes(long long bytes);
