#pragma once

#include <mutex>
#include <string>

namespace tavrin {
namespace media {
namespace platform {
namespace display {

// Linux stand-in for the platform's current device: the operating system version it reports, "12.1"
// unless a test sets another.
class CurrentDevice {
public:
    static std::string GetSystemVersion() {
        std::lock_guard<std::mutex> lock(Mutex());
        return Version();
    }
    static void SetSystemVersion(const std::string& version) {
        std::lock_guard<std::mutex> lock(Mutex());
        Version() = version;
    }

private:
    static std::mutex& Mutex() {
        static std::mutex mutex;
        return mutex;
    }
    static std::string& Version() {
        static std::string version = "12.1";
        return version;
    }
};

}  // namespace display
}  // namespace platform
}  // namespace media
}  // namespace tavrin
