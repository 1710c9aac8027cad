#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/Logger.h"
#include "Common/System/IPrintable.h"
#include "Pipeline/MediaProtocol.h"
#include "Protocol/Rtp/IRtpMessageSource.h"
#include "Webrtc/IStreamOrigin.h"
#include "Webrtc/Master/ApplicationTrackEncodingAdapterFactory.h"
#include "Webrtc/Master/IApplicationTrackEncodingAdapter.h"

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace tavrin {
namespace webrtc {
namespace master {

// Turns each payload into an application-track message: a new payload that shares the carried
// bytes, of media type RTP with the track's payload type, stamped on the steady clock at the track's
// clock rate and carrying the track's SSRC, published into the track's origin. Runs on the caller's
// thread; holds the origin weakly.
class ApplicationTrackEncodingAdapter : public IApplicationTrackEncodingAdapter, public system::IPrintable {
public:
    struct TrackParameters {
        uint8_t payloadType = 0;
        uint32_t ssrc = 0;
        uint32_t firstClockRate = 0;
        std::unordered_map<pipeline::MediaProtocol, uint32_t> clockRates;
    };

    ApplicationTrackEncodingAdapter(const TrackParameters& parameters,
                                    std::shared_ptr<protocol::rtp::IRtpMessageSource> source,
                                    std::shared_ptr<const environment::ITimeProvider> timeProvider);

    // False, with *adapter untouched, when the origin's description names no single media section
    // with an RTP payload type, an SSRC and a clock rate.
    static bool TryCreateApplicationTrackEncodingAdapter(const std::shared_ptr<IStreamOrigin>& origin,
                                                         const ApplicationTrackEncodingAdapterFactory& factory,
                                                         const std::shared_ptr<logging::Logger>& logger,
                                                         std::shared_ptr<ApplicationTrackEncodingAdapter>* adapter);

    void PublishPayload(const std::shared_ptr<pipeline::Payload>& payload) override;
    void Print(std::ostream* stream) const override;

    // floor(clockRate x microseconds / 1,000,000), 0 below zero and saturated at the 64-bit maximum.
    static uint64_t ToRtpTimeStamp(uint32_t clockRate, int64_t microseconds);

private:
    const TrackParameters parameters_;
    const std::shared_ptr<protocol::rtp::IRtpMessageSource> source_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
};

}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
