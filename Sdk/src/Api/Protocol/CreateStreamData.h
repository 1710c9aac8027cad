#pragma once

#include "Api/Protocol/RtcConfiguration.h"

#include <boost/optional.hpp>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace api {
namespace protocol {

// The result of a stream setup. Default data (no id, no configuration) goes with every failure.
struct CreateStreamData {
    boost::optional<std::string> streamId;
    std::vector<std::string> streamUris;
    std::shared_ptr<const RtcConfiguration> rtcConfiguration;
    std::vector<std::string> options;
    int64_t offsetToStartOfStream = 0;
};

std::ostream& operator<<(std::ostream& stream, const CreateStreamData& data);

}  // namespace protocol
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
