#pragma once

#include "Common/System/IPrintable.h"
#include "Pipeline/MediaProtocol.h"

#include <memory>
#include <ostream>

namespace tavrin {
namespace webrtc {
class IStreamOrigin;
}  // namespace webrtc
namespace media {
namespace stream {
namespace exporting {

// Joins two packaged streams, one H.264 and one AAC, into one MPEG-TS program on one time line.
class IMuxer : public system::IPrintable {
public:
    struct Options {
        // Only MP2T.
        pipeline::MediaProtocol protocol = pipeline::MediaProtocol::kMp2t;
    };

    ~IMuxer() override = default;

    virtual std::shared_ptr<webrtc::IStreamOrigin> GetOutputStream() const = 0;
    virtual const Options& GetOptions() const = 0;
};

std::ostream& operator<<(std::ostream& stream, const IMuxer::Options& options);

}  // namespace exporting
}  // namespace stream
}  // namespace media
}  // namespace tavrin
