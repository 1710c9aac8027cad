#pragma once

#include "Pipeline/MediaProtocol.h"
#include "Pipeline/PayloadFlows.h"

#include <atomic>
#include <cstdint>

namespace tavrin {
namespace pipeline {

// Holds a stream to the media protocol of its first non-control payload: payloads of any other
// protocol are reported and dropped. Control payloads always pass. Meant for one delivering thread;
// the expected protocol is atomic because Print may run elsewhere.
class SingleMediaProtocolAssertingFilter : public ISharedPayloadFilter {
public:
    void ApplyFilter(SharedPayloadFlow payload, const SharedPayloadSinkHandler& sink) override;
    void Print(std::ostream* stream) const override;

private:
    static constexpr uint32_t kNoProtocol = UINT32_MAX;

    std::atomic<uint32_t> expectedProtocol_{kNoProtocol};
};

}  // namespace pipeline
}  // namespace tavrin
