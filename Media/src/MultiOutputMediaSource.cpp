#include "Media/MultiOutputMediaSource.h"

#include "Common/System/Checks.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace tavrin {
namespace media {

MultiOutputMediaSource::MultiOutputMediaSource(const std::shared_ptr<IRenderDeviceState>& state,
                                               const std::shared_ptr<IMediaSource>& source)
    : state_(state), source_(source), devices_(std::make_shared<const Devices>()) {}

void MultiOutputMediaSource::Attach(const std::weak_ptr<IRenderDevice>& renderDevice) {
    if (attachCount_.fetch_add(1) == 0) {
        source_->Attach(std::weak_ptr<IRenderDevice>(shared_from_this()));
    }
    std::lock_guard<std::mutex> lock(devicesMutex_);
    auto devices = std::make_shared<Devices>();
    devices->reserve(devices_->size() + 1);
    devices->push_back(renderDevice);
    devices->insert(devices->end(), devices_->begin(), devices_->end());
    devices_ = std::move(devices);
}

void MultiOutputMediaSource::Detach() {
    int64_t count = attachCount_.load();
    do {
        TAVRIN_CHECK(count > 0,
                     "Programming error: Calling MultiOutputMediaSource::Detach without corresponding "
                     "Attach call");
    } while (!attachCount_.compare_exchange_weak(count, count - 1));
    if (count == 1) {
        source_->Detach();
    }
    std::shared_ptr<const Devices> released;
    std::lock_guard<std::mutex> lock(devicesMutex_);
    auto devices = std::make_shared<Devices>();
    std::copy_if(devices_->begin(), devices_->end(), std::back_inserter(*devices),
                 [](const std::weak_ptr<IRenderDevice>& device) { return !device.expired(); });
    // The old list may hold the last reference to nothing but expired entries; it is released after
    // the lock, with the rest.
    released = std::exchange(devices_, std::move(devices));
}

std::shared_ptr<IMediaSourceControl> MultiOutputMediaSource::GetControls() const {
    return source_->GetControls();
}

void MultiOutputMediaSource::Render(const std::shared_ptr<pipeline::Payload>& payload) {
    const auto devices = Snapshot();
    for (const auto& entry : *devices) {
        if (const auto device = entry.lock()) {
            device->Render(payload);
        }
    }
}

std::shared_ptr<const MultiOutputMediaSource::Devices> MultiOutputMediaSource::Snapshot() const {
    std::lock_guard<std::mutex> lock(devicesMutex_);
    return devices_;
}

}  // namespace media
}  // namespace tavrin
