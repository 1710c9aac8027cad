#pragma once

#include "Api/Protocol/CreateStreamData.h"
#include "Api/Protocol/RequestStatus.h"

#include "Common/Environment/ITimeProvider.h"

#include <functional>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace api {
namespace protocol {

using StatusCallback = std::function<void(const RequestStatus&, const std::string&, const std::string&)>;
using CreateStreamCallback = std::function<void(const RequestStatus&, const std::string&, const CreateStreamData&)>;
using ListStreamsCallback =
    std::function<void(const RequestStatus&, const std::string&, const std::vector<std::string>&)>;

// A backend request waiting for its reply: the envelope's fields and one callback slot per kind of
// result. A request fills the slot of its operation and leaves the others empty.
struct Request {
    std::string requestId;
    std::string typeName;
    std::string payload;
    StatusCallback statusCallback;
    StatusCallback setRemoteDescriptionCallback;
    StatusCallback offerCallback;
    CreateStreamCallback createStreamCallback;
    ListStreamsCallback listStreamsCallback;
    environment::ITimeProvider::SteadyClockTimePoint creationTime{};
};

}  // namespace protocol
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
