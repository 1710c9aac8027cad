#pragma once

#include "Sdk/Express/PublishRemoteOptions.h"

#include "Common/System/IPrintable.h"

#include <boost/optional.hpp>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

// A publication of a remote source given by its URI; immutable. Prints no stream token.
class PublishRemoteOptions final : public tavrin::express::PublishRemoteOptions, public system::IPrintable {
public:
    void Print(std::ostream* stream) const override;

    std::vector<std::string> Capabilities;
    boost::optional<std::string> StreamUri;
    std::vector<std::string> ConnectOptions;
    std::vector<std::string> Tags;
    boost::optional<std::chrono::milliseconds> PrerollSkipDuration;
    boost::optional<double> MaxFrameRateInFramesPerSecond;
    boost::optional<double> ExactFrameRateInFramesPerSecond;
    boost::optional<std::string> StreamToken;
    // Releasing the handle leaves the publication running.
    bool IsDetachedPublisher = false;
};

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
