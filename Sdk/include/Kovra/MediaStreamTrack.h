#pragma once

#include "Sdk/Common/Disposable.h"

#include <cstdint>
#include <memory>

namespace tavrin {
namespace kovra {

// One audio or video track of a media stream.
class MediaStreamTrack {
public:
    virtual ~MediaStreamTrack() = default;

    virtual void SetEnabled(bool enabled) = 0;
    virtual bool IsEnabled() const = 0;
    // The limit lasts as long as the returned handle.
    virtual std::unique_ptr<common::Disposable> LimitBandwidth(uint64_t bandwidthLimitInBps) = 0;
};

}  // namespace kovra
}  // namespace tavrin
