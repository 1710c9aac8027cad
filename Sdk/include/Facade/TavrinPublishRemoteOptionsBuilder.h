#pragma once

#include "Sdk/Facade/TavrinDate.h"
#include "Sdk/Facade/TavrinPublishRemoteOptions.h"
#include "Sdk/Facade/TavrinString.h"

#include <memory>

namespace tavrin {
namespace facade {

// Configures a publication of a remote stream. Every setter returns this builder.
class TavrinPublishRemoteOptionsBuilder {
public:
    virtual ~TavrinPublishRemoteOptionsBuilder() = default;

    // Lists: absent is empty. Texts: absent is "null".
    virtual std::shared_ptr<TavrinPublishRemoteOptionsBuilder> withCapabilities(
        const TavrinStringArray& capabilities) = 0;
    virtual std::shared_ptr<TavrinPublishRemoteOptionsBuilder> withStreamUri(const TavrinString& streamUri) = 0;
    virtual std::shared_ptr<TavrinPublishRemoteOptionsBuilder> withConnectOptions(
        const TavrinStringArray& connectOptions) = 0;
    virtual std::shared_ptr<TavrinPublishRemoteOptionsBuilder> withTags(const TavrinStringArray& tags) = 0;
    // Seconds, truncated toward zero to whole milliseconds.
    virtual std::shared_ptr<TavrinPublishRemoteOptionsBuilder> withPrerollSkipDuration(
        TavrinTimeInterval prerollSkipDuration) = 0;
    virtual std::shared_ptr<TavrinPublishRemoteOptionsBuilder> withMaximumFrameRateConstraint(
        double framesPerSecond) = 0;
    virtual std::shared_ptr<TavrinPublishRemoteOptionsBuilder> withExactFrameRateConstraint(double framesPerSecond) = 0;
    virtual std::shared_ptr<TavrinPublishRemoteOptionsBuilder> withStreamToken(const TavrinString& streamToken) = 0;
    virtual std::shared_ptr<TavrinPublishRemoteOptionsBuilder> withDetachedPublisher() = 0;
    virtual std::shared_ptr<TavrinPublishRemoteOptions> buildPublishRemoteOptions() = 0;
};

}  // namespace facade
}  // namespace tavrin
