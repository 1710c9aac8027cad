#pragma once

#include "Common/System/IPrintable.h"
#include "Pipeline/MediaProtocol.h"
#include "Pipeline/MediaType.h"

#include <memory>
#include <ostream>
#include <vector>

namespace tavrin {
namespace webrtc {
class IStreamOrigin;
}  // namespace webrtc
namespace media {
namespace stream {
namespace exporting {

// Splits an MPEG-TS stream into one MPEG-TS stream per requested media type, in the order asked.
// The flow is owned by the input origin; this object only names the outputs.
class IDemuxer : public system::IPrintable {
public:
    struct Options {
        pipeline::MediaProtocol protocol = pipeline::MediaProtocol::kMp2t;
        // One or two entries, each audio or video.
        std::vector<pipeline::MediaType> outputMediaTypes;
        bool enableThreadAsserterInDemuxerFilter = false;
    };

    ~IDemuxer() override = default;

    virtual std::vector<std::shared_ptr<webrtc::IStreamOrigin>> GetOutputStreams() const = 0;
    virtual const Options& GetOptions() const = 0;
};

std::ostream& operator<<(std::ostream& stream, const IDemuxer::Options& options);

}  // namespace exporting
}  // namespace stream
}  // namespace media
}  // namespace tavrin
