#pragma once

#include "CommonTest/WaitUntil.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace media {
namespace stream {
namespace exporting {
namespace test {

// Reads a FIFO of 4 KiB that it opens at once: it pauses 400 ms before the first read, then takes
// 1000 bytes every 15 ms until 20 000 bytes have arrived, pauses 400 ms again once 30 000 have
// arrived, and otherwise reads freely, until the expected
// count has arrived or nothing came for the idle time (so a loss fails a comparison instead of
// hanging).
class PausingFifoReader {
public:
    PausingFifoReader(const std::string& path, size_t expected,
                      std::chrono::milliseconds idle = std::chrono::milliseconds(5000))
        : idle_(idle), thread_([this, path, expected] { Read(path, expected); }) {}
    ~PausingFifoReader() {
        if (thread_.joinable()) {
            thread_.join();
        }
    }

    bool WaitUntilOpen() {
        return tavrin::test::WaitUntil([this] { return opened_.load(); });
    }
    size_t Received() const { return count_.load(); }
    std::string Join() {
        thread_.join();
        return received_;
    }

private:
    void Read(const std::string& path, size_t expected) {
        const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
        if (descriptor < 0) {
            return;
        }
        ::fcntl(descriptor, F_SETPIPE_SZ, 4096);
        opened_ = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        std::vector<char> piece(1000);
        while (received_.size() < expected) {
            pollfd ready{descriptor, POLLIN, 0};
            if (::poll(&ready, 1, static_cast<int>(idle_.count())) <= 0) {
                break;
            }
            const auto count = ::read(descriptor, piece.data(), piece.size());
            if (count <= 0) {
                break;
            }
            received_.append(piece.data(), static_cast<size_t>(count));
            count_ = received_.size();
            if (received_.size() < 20000) {
                std::this_thread::sleep_for(std::chrono::milliseconds(15));
            } else if (!pausedAgain_ && received_.size() >= 30000) {
                pausedAgain_ = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(400));
            }
        }
        ::close(descriptor);
    }

    const std::chrono::milliseconds idle_;
    std::atomic<bool> opened_{false};
    std::atomic<size_t> count_{0};
    bool pausedAgain_ = false;
    std::string received_;
    std::thread thread_;
};

}  // namespace test
}  // namespace exporting
}  // namespace stream
}  // namespace media
}  // namespace tavrin
