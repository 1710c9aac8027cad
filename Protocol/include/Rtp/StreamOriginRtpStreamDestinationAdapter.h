#pragma once

#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/PayloadFlows.h"
#include "Protocol/Rtp/IRtpMessageSource.h"

#include <memory>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace rtp {

// The end of a pipeline that publishes each payload it receives on an RTP message source (a stream
// origin seen through the protocol layer); nothing reaches the sink.
class StreamOriginRtpStreamDestinationAdapter final : public pipeline::ISharedPayloadFilter {
public:
    explicit StreamOriginRtpStreamDestinationAdapter(const std::shared_ptr<IRtpMessageSource>& source)
        : source_(source) {}

    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& /*sink*/) override {
        source_->PublishRtpMessage(payload);
    }
    void Print(std::ostream* stream) const override { *stream << "StreamOriginRtpStreamDestinationAdapter[]"; }

private:
    const std::shared_ptr<IRtpMessageSource> source_;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
