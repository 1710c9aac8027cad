#pragma once

#include "Sdk/Facade/TavrinDataQualityReason.h"
#include "Sdk/Facade/TavrinDataQualityStatus.h"
#include "Sdk/Facade/TavrinStreamEndedReason.h"
#include "Sdk/Facade/TavrinString.h"
#include "Sdk/Kovra/Publisher.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tavrin {
namespace facade {

class TavrinDisposableWrapper;
class TavrinObservablePublisherEndedInfoWrapper;

// One stream published through the session.
class TavrinPublisherWrapper {
public:
    // Each callback receives a new wrapper over the publisher first.
    using PublisherEndedCallback =
        std::function<void(const std::shared_ptr<TavrinPublisherWrapper>& publisher, TavrinStreamEndedReason reason,
                           const TavrinString& reasonDescription)>;
    using DataQualityChangedCallback =
        std::function<void(const std::shared_ptr<TavrinPublisherWrapper>& publisher, TavrinDataQualityStatus status,
                           TavrinDataQualityReason reason)>;

    // Throws TavrinException for an empty pointer.
    explicit TavrinPublisherWrapper(std::shared_ptr<tavrin::kovra::Publisher> publisher);

    // Stops with an empty reason.
    void stop();
    // An absent reason is sent as "null".
    void stop(const TavrinString& reason);
    // An empty function removes the earlier one of its kind.
    void setPublisherEndedCallback(const PublisherEndedCallback& callback);
    void setDataQualityChangedCallback(const DataQualityChangedCallback& callback);
    std::shared_ptr<TavrinDisposableWrapper> limitBandwidth(uint64_t bitsPerSecond);
    std::shared_ptr<TavrinObservablePublisherEndedInfoWrapper> getObservableEndedInfo() const;
    TavrinString getStreamId() const;
    bool hasEnded() const;

    const std::shared_ptr<tavrin::kovra::Publisher>* publisher() const { return &wrappedPublisher_; }

private:
    const std::shared_ptr<tavrin::kovra::Publisher> wrappedPublisher_;
};

}  // namespace facade
}  // namespace tavrin
