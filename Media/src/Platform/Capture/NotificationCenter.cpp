/*
 * Keeps registrations in one mutex-guarded list in the order they were added. A post first
 * collects the callbacks that match its name and object, then lets go of the list and calls them
 * in that same order, so Post returns only after they have run.
 */
#include "Platform/Capture/NotificationCenter.h"

#include <algorithm>

namespace tavrin {
namespace media {
namespace platform {
namespace capture {

// Never destroyed: sources stopping on their own threads at exit still unregister from it.
NotificationCenter& NotificationCenter::GetDefault() {
    static NotificationCenter* const center = new NotificationCenter;
    return *center;
}

void NotificationCenter::AddObserver(const void* observer, Callback callback, const std::string& name,
                                     const void* object) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Duplicates are not merged: an observer registered twice for one name is called twice by a
    // matching post.
    registrations_.push_back(Registration{observer, std::move(callback), name, object});
}

void NotificationCenter::RemoveObserver(const void* observer) {
    std::lock_guard<std::mutex> lock(mutex_);
    registrations_.erase(std::remove_if(registrations_.begin(), registrations_.end(),
                                        [observer](const Registration& entry) { return entry.observer == observer; }),
                         registrations_.end());
}

void NotificationCenter::Post(const std::string& name, const void* object) const {
    // Copied because the mutex is not recursive: a callback may then add, remove or post without
    // deadlocking. RemoveObserver does not wait for callbacks already copied here.
    std::vector<Callback> callbacks;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& entry : registrations_) {
            // Objects are compared by address. A post with a null object reaches just the
            // registrations made for a null one.
            if (entry.name == name && (!entry.object || entry.object == object)) {
                callbacks.push_back(entry.callback);
            }
        }
    }
    const Notification notification{name, object};
    for (const auto& callback : callbacks) {
        callback(notification);
    }
}

}  // namespace capture
}  // namespace platform
}  // namespace media
}  // namespace tavrin
