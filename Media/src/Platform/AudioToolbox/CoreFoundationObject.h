#pragma once

#include <atomic>
#include <cstdint>

namespace tavrin {
namespace media {
namespace platform {
namespace audiotoolbox {

// A reference-counted object of the platform's media frameworks: made with one reference, freed when
// the last one is released. The process-wide count of live objects lets tests find leaks and double
// releases.
class CoreFoundationObject {
public:
    CoreFoundationObject(const CoreFoundationObject&) = delete;
    CoreFoundationObject& operator=(const CoreFoundationObject&) = delete;

    void Retain() const { references_.fetch_add(1, std::memory_order_relaxed); }
    // Frees the object with its last reference.
    void Release() const {
        if (references_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            delete this;
        }
    }
    int64_t GetRetainCount() const { return references_.load(std::memory_order_relaxed); }

    static int64_t GetLiveObjectCount() { return liveObjects_.load(std::memory_order_relaxed); }

protected:
    CoreFoundationObject() { liveObjects_.fetch_add(1, std::memory_order_relaxed); }
    virtual ~CoreFoundationObject() { liveObjects_.fetch_sub(1, std::memory_order_relaxed); }

private:
    mutable std::atomic<int64_t> references_{1};
    static std::atomic<int64_t> liveObjects_;
};

}  // namespace audiotoolbox
}  // namespace platform
}  // namespace media
}  // namespace tavrin
