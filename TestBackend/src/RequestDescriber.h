#pragma once

#include "RecordedRequest.h"

#include "mq.pb.h"

#include <string>

namespace tavrin {
namespace testbackend {

// Turns a request into its record: the fields a test checks, with every secret and token masked.
class RequestDescriber {
public:
    static constexpr const char* kMasked = "***";

    static RecordedRequest Describe(const mq::Request& request);
    // The record of a frame pushed to a session: the payload's type, and "to=<session id>" with what
    // it carries as the fields.
    static RecordedRequest DescribePush(const std::string& sessionId, const std::string& frame);
};

}  // namespace testbackend
}  // namespace tavrin
