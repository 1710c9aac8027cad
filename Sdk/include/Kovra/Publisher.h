#pragma once

#include "Sdk/Common/Disposable.h"
#include "Sdk/Common/Observable.h"
#include "Sdk/Kovra/DataQualityReason.h"
#include "Sdk/Kovra/DataQualityStatus.h"
#include "Sdk/Kovra/PublisherEndedInfo.h"
#include "Sdk/Kovra/StreamEndedReason.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tavrin {
namespace kovra {

// A stream being published. Every callback receives the publisher first.
class Publisher {
public:
    using PublisherEndedCallback = std::function<void(const std::shared_ptr<Publisher>& publisher,
                                                      StreamEndedReason reason, const std::string& reasonDescription)>;
    using DataQualityChangedCallback = std::function<void(
        const std::shared_ptr<Publisher>& publisher, const DataQualityStatus& status, const DataQualityReason& reason)>;

    virtual ~Publisher() = default;

    virtual std::string GetStreamId() const = 0;
    virtual bool HasEnded() const = 0;
    virtual void Stop(const std::string& reason) = 0;
    virtual void SetPublisherEndedCallback(const PublisherEndedCallback& callback) = 0;
    virtual void SetDataQualityChangedCallback(const DataQualityChangedCallback& callback) = 0;
    // The limit lasts as long as the returned handle.
    virtual std::unique_ptr<common::Disposable> LimitBandwidth(uint64_t bandwidthLimitInBps) = 0;
    virtual std::shared_ptr<common::Observable<PublisherEndedInfo>> GetObservableEndedInfo() const = 0;
};

}  // namespace kovra
}  // namespace tavrin
