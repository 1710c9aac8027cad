#pragma once

#include "Pipeline/PayloadIdentifier.h"

#include <chrono>
#include <memory>
#include <optional>

namespace tavrin {
namespace webrtc {
class IStream;
class IStreamOrigin;
}  // namespace webrtc
namespace media {
class ProcessedStreamFactory;
namespace stream {
namespace transcoder {

// Forwards the sender reports of a transcoder's input to its output: under the output SSRC, held back
// by the playout buffer when one is set, published while the output exists. The output keeps the
// registration.
class TranscoderSenderReportPipeline {
public:
    static void Create(const ProcessedStreamFactory& processedStreamFactory,
                       const std::shared_ptr<webrtc::IStream>& inputStream,
                       const std::shared_ptr<webrtc::IStreamOrigin>& outputOrigin,
                       const pipeline::PayloadIdentifier& outputIdentifier,
                       const std::optional<std::chrono::milliseconds>& playoutBuffer);
};

}  // namespace transcoder
}  // namespace stream
}  // namespace media
}  // namespace tavrin
