#pragma once

#include "Sdk/Express/ExpressPublisher.h"
#include "Sdk/Facade/TavrinDataQualityReason.h"
#include "Sdk/Facade/TavrinDataQualityStatus.h"
#include "Sdk/Facade/TavrinString.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tavrin {
namespace facade {

class TavrinDisposableWrapper;

// The application's handle on a publication of the Express objects.
class TavrinExpressPublisherWrapper {
public:
    // Receives a new wrapper over the publisher at every change.
    using DataQualityChangedCallback =
        std::function<void(const std::shared_ptr<TavrinExpressPublisherWrapper>& publisher,
                           TavrinDataQualityStatus status, TavrinDataQualityReason reason)>;

    // Throws TavrinException for an empty pointer.
    explicit TavrinExpressPublisherWrapper(const std::shared_ptr<express::ExpressPublisher>& expressPublisher);

    // Stops with an empty reason.
    void stop();
    // An absent reason is sent as "null".
    void stop(const TavrinString& reason);
    void enableAudio();
    void disableAudio();
    void enableVideo();
    void disableVideo();
    // An empty function removes the earlier one.
    void setDataQualityChangedCallback(const DataQualityChangedCallback& callback);
    std::shared_ptr<TavrinDisposableWrapper> limitBandwidth(uint64_t bitsPerSecond);
    // An absent value for an id that is not UTF-8.
    TavrinString getStreamId() const;
    bool hasEnded() const;

    const std::shared_ptr<express::ExpressPublisher>* expressPublisher() const { return &wrappedExpressPublisher_; }

private:
    const std::shared_ptr<express::ExpressPublisher> wrappedExpressPublisher_;
};

}  // namespace facade
}  // namespace tavrin
