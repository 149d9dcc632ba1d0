#include "output/output_file.h"

namespace {

// Bytes the next opened file accepts before its writes fail; negative when no fault is set.
long long pendingFaultAfter = -1;
// Bytes the current file still accepts; negative while it has no fault.
long long acceptRemaining = -1;

}  // namespace

void outputFailAfterBytes(long long bytes) { pendingFaultAfter = bytes < 0 ? 0 : bytes; }

OutputFile::OutputFile(const std::string& path, const char* mode) : file_(std::fopen(path.c_str(), mode))
{
    acceptRemaining = pendingFaultAfter;
    pendingFaultAfter = -1;
    if (file_ && std::string_view(mode).front() == 'r' && std::fseek(file_, 0, SEEK_END) != 0) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

OutputFile::~OutputFile()
{
    if (file_) std::fclose(file_);
}

bool OutputFile::write(std::string_view data)
{
    if (!file_) return false;
    std::size_t size = data.size();
    bool faulted = false;
    if (acceptRemaining >= 0 && static_cast<long long>(size) > acceptRemaining) {
        size = static_cast<std::size_t>(acceptRemaining);
        faulted = true;
    }
    const bool written = std::fwrite(data.data(), 1, size, file_) == size;
    if (acceptRemaining >= 0) acceptRemaining -= static_cast<long long>(size);
    return written && !faulted;
}

bool OutputFile::close()
{
    if (!file_) return false;
    const bool flushed = std::fflush(file_) == 0;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    return flushed && closed;
}
