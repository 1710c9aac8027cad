#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace platform {
namespace capture {

// Linux stand-in for the platform's default notification centre: observers register for a name and an
// object (null: any object) and are called on the posting thread, outside the centre's lock.
class NotificationCenter {
public:
    struct Notification {
        std::string name;
        const void* object;
    };
    using Callback = std::function<void(const Notification&)>;

    static NotificationCenter& GetDefault();

    void AddObserver(const void* observer, Callback callback, const std::string& name, const void* object);
    // Every registration of the observer.
    void RemoveObserver(const void* observer);
    void Post(const std::string& name, const void* object) const;

private:
    struct Registration {
        const void* observer;
        Callback callback;
        std::string name;
        const void* object;
    };

    mutable std::mutex mutex_;
    std::vector<Registration> registrations_;
};

}  // namespace capture
}  // namespace platform
}  // namespace media
}  // namespace tavrin
