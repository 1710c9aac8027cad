#pragma once

#include "Sdk/Common/Disposable.h"
#include "Sdk/Kovra/DataQualityReason.h"
#include "Sdk/Kovra/DataQualityStatus.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tavrin {
namespace express {

// The handle of a publication that the application holds.
class ExpressPublisher {
public:
    using DataQualityChangedCallback =
        std::function<void(const std::shared_ptr<ExpressPublisher>& publisher, const kovra::DataQualityStatus& status,
                           const kovra::DataQualityReason& reason)>;

    virtual ~ExpressPublisher() = default;

    virtual std::string GetStreamId() const = 0;
    virtual bool HasEnded() const = 0;
    virtual void Stop(const std::string& reason) = 0;
    virtual void EnableAudio() = 0;
    virtual void DisableAudio() = 0;
    virtual void EnableVideo() = 0;
    virtual void DisableVideo() = 0;
    // The callback receives this handle; an empty callback removes an earlier one.
    virtual void SetDataQualityChangedCallback(const DataQualityChangedCallback& callback) = 0;
    // In force until the returned handle is released.
    virtual std::unique_ptr<common::Disposable> LimitBandwidth(uint64_t bitsPerSecond) = 0;
};

}  // namespace express
}  // namespace tavrin
