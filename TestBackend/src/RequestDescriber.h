#pragma once

#include "RecordedRequest.h"

#include "mq.pb.h"

namespace tavrin {
namespace testbackend {

// Turns a request into its record: the fields a test checks, with every secret and token masked.
class RequestDescriber {
public:
    static constexpr const char* kMasked = "***";

    static RecordedRequest Describe(const mq::Request& request);
};

}  // namespace testbackend
}  // namespace tavrin
