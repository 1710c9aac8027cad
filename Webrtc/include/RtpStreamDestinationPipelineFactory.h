/*
 * Builds the sending side of a subscription: the stream's media section is checked against the
 * local one, their SSRCs are read out, and a pipeline is made for each pair. The socket and stream
 * variants differ in what a pipeline ends in, and the private template takes that difference as a
 * callable. With stream SSRCs 11 and 12 and local SSRCs 21 and 22, the pairs are 11 with 21 and 12
 * with 22, so the order within both sections matters. Two SSRCs against one make GetSsrcs throw
 * instead of leaving a stream unpaired.
 */
#pragma once

#include "Protocol/Sdp/Sdp.h"
#include "Protocol/Sdp/SdpMediaSsrc.h"
#include "Webrtc/IRtpStreamDestinationFactory.h"
#include "Webrtc/IRtpStreamDestinationPipelineFactory.h"

#include <memory>
#include <vector>

namespace tavrin {
namespace webrtc {

// Pairs the SSRCs of a subscription's stream with those of the local media section by position and
// routes the subscription's RTP into one destination pipeline per pair. Immutable; any thread.
class RtpStreamDestinationPipelineFactory : public IRtpStreamDestinationPipelineFactory {
public:
    RtpStreamDestinationPipelineFactory(const std::shared_ptr<const IRtpStreamDestinationFactory>& destinationFactory,
                                        const std::shared_ptr<logging::Logger>& logger);

    // Takes no SSRCs, unlike the destination factory's method of the same name, because they come
    // from the sections. The unique_ptr makes the caller the sole owner of the returned handle.
    std::unique_ptr<disposable::IDisposable> CreateSocketEndingRtpStreamDestinationPipeline(
        const std::shared_ptr<IStreamSubscription>& subscription,
        const std::shared_ptr<protocol::sdp::SdpMedia>& localMedia,
        const std::shared_ptr<protocol::sdp::SdpMedia>& remoteMedia,
        const std::shared_ptr<network::ITimerFactory>& timerFactory,
        const std::shared_ptr<const RtpTimeSeriesBuilderFactory>& rtpTimeSeriesBuilderFactory,
        const std::shared_ptr<network::ISocketManager>& socketManager,
        const std::shared_ptr<protocol::stun::ActiveStunConnectionSelectionStrategy>& selectionStrategy,
        const std::shared_ptr<protocol::dtls::IDtlsContextManager>& dtlsContextManager,
        const PayloadFilterList& finalPayloadFilters, const std::shared_ptr<logging::Logger>& logger) const override;

    // Here messageSource comes near the end, while the destination factory's method expects it
    // first and also wants a time-series namespace that callers of this method do not supply.
    std::unique_ptr<disposable::IDisposable> CreateStreamEndingRtpStreamDestinationPipeline(
        const std::shared_ptr<IStreamSubscription>& subscription,
        const std::shared_ptr<protocol::sdp::SdpMedia>& localMedia,
        const std::shared_ptr<protocol::sdp::SdpMedia>& remoteMedia,
        const std::shared_ptr<const RtpTimeSeriesBuilderFactory>& rtpTimeSeriesBuilderFactory,
        const std::shared_ptr<protocol::rtp::IRtpMessageSource>& messageSource,
        const std::shared_ptr<logging::Logger>& logger) const override;

    // Throws TavrinException unless the stream has exactly one section, of the local section's type.
    void AssertValidInputs(const std::shared_ptr<protocol::sdp::Sdp>& streamSdp,
                           const std::shared_ptr<protocol::sdp::SdpMedia>& streamMedia,
                           const std::shared_ptr<protocol::sdp::SdpMedia>& localMedia) const;
    // Throws TavrinException unless both sections carry equally many SSRCs, at least one.
    void GetSsrcs(const std::shared_ptr<protocol::sdp::SdpMedia>& streamMedia,
                  const std::shared_ptr<protocol::sdp::SdpMedia>& localMedia,
                  std::vector<protocol::sdp::SdpMediaSsrc>* streamSsrcs,
                  std::vector<protocol::sdp::SdpMediaSsrc>* localSsrcs) const;

private:
    // A template parameter lets each variant pass a lambda with its own captures without wrapping
    // it in std::function. Being private, the template can be defined in the source file, provided
    // that each use is there too.
    template <typename MakePipeline>
    std::unique_ptr<disposable::IDisposable> Create(const std::shared_ptr<IStreamSubscription>& subscription,
                                                    const std::shared_ptr<protocol::sdp::SdpMedia>& localMedia,
                                                    MakePipeline&& makePipeline) const;

    const std::shared_ptr<const IRtpStreamDestinationFactory> destinationFactory_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace webrtc
}  // namespace tavrin
