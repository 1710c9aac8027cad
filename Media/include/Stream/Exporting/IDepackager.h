#pragma once

#include "Common/System/IPrintable.h"
#include "Pipeline/MediaProtocol.h"

#include <memory>
#include <ostream>
#include <vector>

namespace tavrin {
namespace webrtc {
class IStreamOrigin;
class IStreamSubscription;
}  // namespace webrtc
namespace media {
namespace stream {
namespace exporting {

// Turns an MPEG-TS stream of one elementary stream into an RTP stream of that stream's codec.
class IDepackager : public system::IPrintable {
public:
    struct Options {
        pipeline::MediaProtocol inputProtocol = pipeline::MediaProtocol::kMp2t;
        // Exactly one of H264, opus and MP4A-LATM.
        std::vector<pipeline::MediaProtocol> outputProtocols;
        bool enableTimeStampSplicing = false;
        bool enableReordering = false;
    };

    ~IDepackager() override = default;

    virtual std::shared_ptr<webrtc::IStreamSubscription> GetInputStream() const = 0;
    virtual std::shared_ptr<webrtc::IStreamOrigin> GetOutputStream() const = 0;
    // The elementary-stream data assembled so far is dropped when the next payload arrives.
    virtual void Reset() = 0;
    virtual const Options& GetOptions() const = 0;
};

std::ostream& operator<<(std::ostream& stream, const IDepackager::Options& options);

}  // namespace exporting
}  // namespace stream
}  // namespace media
}  // namespace tavrin
