#include "app/output_file.h"

namespace {

// Bytes the files still accept before the fault; negative while none is set.
long long acceptRemaining = -1;
// Set once the fault has hit; it lasts until the file it hit is closed.
bool faultHit = false;

}  // namespace

void outputFailAfterBytes(long long bytes)
{
    acceptRemaining = bytes < 0 ? 0 : bytes;
    faultHit = false;
}

OutputFile::OutputFile(const std::string& path, const char* mode) : file_(std::fopen(path.c_str(), mode))
{
    if (file_ && std::string_view(mode).front() == 'r' && std::fseek(file_, 0, SEEK_END) != 0) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

OutputFile::~OutputFile()
{
    if (file_) close();
}

bool OutputFile::write(std::string_view data)
{
    if (!file_) return false;
    std::size_t size = data.size();
    if (acceptRemaining >= 0 && static_cast<long long>(size) > acceptRemaining) {
        size = static_cast<std::size_t>(acceptRemaining);
        faultHit = true;
    }
    const bool written = std::fwrite(data.data(), 1, size, file_) == size;
    if (acceptRemaining >= 0) acceptRemaining -= static_cast<long long>(size);
    return written && !faultHit;
}

bool OutputFile::close()
{
    if (!file_) return false;
    const bool flushed = std::fflush(file_) == 0;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    const bool faulted = faultHit;
    if (faultHit) {
        acceptRemaining = -1;
        faultHit = false;
    }
    return flushed && closed && !faulted;
}
