#pragma once

#include "Api/Express/KovraStreamUriParameter.h"

#include "Common/Observable/IObservable.h"
#include "Sdk/Common/RequestStatus.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

// Obtains, and renews, the stream tokens for subscribing to one published stream that any session may use.
class IWildcardTokenGenerator {
public:
    // For each stream URI query key, the token to announce under it.
    using Tokens = std::unordered_map<KovraStreamUriParameter, std::string>;

    virtual ~IWildcardTokenGenerator() = default;

    // Records the stream ids and starts generating at once, or starts over. Any thread.
    virtual void SetStreamIdAndStart(const std::string& streamId,
                                     const std::vector<std::string>& alternateStreamIds) = 0;
    // Stops generating; the stream ids stay recorded. Any thread.
    virtual void Stop() = 0;
    // Each complete set of a generation; nothing is replayed, and no error or completion ever comes.
    virtual std::shared_ptr<observable::IObservable<Tokens, tavrin::common::RequestStatus>> TokensGenerated() = 0;
};

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
