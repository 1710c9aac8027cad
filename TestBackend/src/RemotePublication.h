#pragma once

#include <string>
#include <vector>

namespace tavrin {
namespace testbackend {

// A stream set up to publish from a source URI, as its request carried it.
struct RemotePublication {
    std::string streamId;
    std::string sessionId;
    std::string sourceUri;
    // The connect options in request order, each as sent ("name=value" or a bare word): the request's tags,
    // where the session puts them.
    std::vector<std::string> connectOptions;
    // The request's stream options ("rtt[http]=...", "detached").
    std::vector<std::string> streamOptions;
    std::vector<std::string> tags;
    // What the stream token granted.
    std::vector<std::string> capabilities;
};

}  // namespace testbackend
}  // namespace tavrin
