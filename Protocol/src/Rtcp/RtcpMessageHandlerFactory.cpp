/*
 * Assembles one RTCP message handler per call, pairing collaborators that the factory keeps for
 * its whole life with objects built for that one connection. The connection's DTLS context manager
 * and its RTP first-packet notifier are each wrapped, so that the handler meets them through RTCP
 * interfaces. The members are set once in the constructor and afterwards only handed on as shared
 * pointers.
 */
#include "Rtcp/RtcpMessageHandlerFactory.h"

#include "Rtcp/ConnectionDtlsContextRetrieverFactory.h"
#include "Rtcp/RtcpStatisticsHandlerFactory.h"

#include <utility>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace {

// The RTP side's first valid packets as the handler takes them: the stream and the source's SSRC.
class FirstValidPacketNotifierAdapter final : public IFirstValidPacketNotifier {
public:
    explicit FirstValidPacketNotifierAdapter(std::shared_ptr<rtp::IFirstValidPacketNotifier> notifier)
        : notifier_(std::move(notifier)) {}

    // The listener moves into the lambda and the adapter itself is not captured, so a registration
    // does not depend on the adapter staying alive. The disposable is the RTP notifier's own,
    // passed straight through.
    std::unique_ptr<disposable::IDisposable> RegisterFirstValidPacket(Listener&& listener) override {
        return notifier_->RegisterFirstValidPacket(
            [listener = std::move(listener)](
                const rtp::StreamIdentifier& stream, const rtp::RtpMessageHandlerSourceKey& key,
                const std::shared_ptr<network::ISocketReaderWriter>& /*socket*/,
                const std::shared_ptr<network::SenderReceiverSocketAddressPair>&, const size_t& /*mediaIndex*/,
                const std::shared_ptr<pipeline::Payload>& /*payload*/) {
                // A key without an SSRC is passed on as nullopt, not as 0, so the listener can
                // tell a missing SSRC from one whose value is 0. A key holding 1234 arrives as
                // RtpSsrc(1234).
                listener(stream, key.Ssrc ? std::optional<rtp::parsing::RtpSsrc>(rtp::parsing::RtpSsrc(*key.Ssrc))
                                          : std::nullopt);
                return true;
            });
    }

private:
    const std::shared_ptr<rtp::IFirstValidPacketNotifier> notifier_;
};

}  // namespace

// The calculator factory takes its clock from the member sourceFactory_, because the parameter of
// similar name has already been moved from. This relies on sourceFactory_ being declared before
// calculatorFactory_ in the class, since members are initialized in declaration order, and on the
// source factory not being null.
RtcpMessageHandlerFactory::RtcpMessageHandlerFactory(
    std::shared_ptr<const RtcpBufferToPipelinePayloadConverter> converter,
    std::shared_ptr<const IDtlsContextRetrieverFactory> retrieverFactory,
    std::shared_ptr<const RtcpSourceFactory> sourceFactory,
    std::shared_ptr<const RtcpStatisticsUpdaterFactory> updaterFactory,
    std::shared_ptr<const disposable::DisposableFactory> disposableFactory,
    std::shared_ptr<RtcpSubscriptionStatisticsManager> subscriptionStatistics)
    : converter_(std::move(converter)),
      retrieverFactory_(std::move(retrieverFactory)),
      sourceFactory_(std::move(sourceFactory)),
      updaterFactory_(std::move(updaterFactory)),
      disposableFactory_(std::move(disposableFactory)),
      subscriptionStatistics_(std::move(subscriptionStatistics)),
      calculatorFactory_(
          std::make_shared<RtcpReceiverReportExtendedStatisticsCalculatorFactory>(sourceFactory_->GetTimeProvider())) {}

std::shared_ptr<RtcpMessageHandler> RtcpMessageHandlerFactory::CreateRtcpMessageHandler(
    const std::shared_ptr<const dtls::IDtlsContextManager>& dtlsContextManager,
    const std::shared_ptr<rtp::IFirstValidPacketNotifier>& firstValidPacketNotifier,
    const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeriesBuilderFactory,
    const std::shared_ptr<logging::Logger>& logger) const {
    // The handler's receive pipeline counts under the lookup its Initialize gives.
    auto unusedKeyLookup = std::make_shared<const rtp::RtpStatisticsKeyLookup>();
    return RtcpMessageHandler::CreateRtcpMessageHandler(
        converter_, std::make_shared<ConnectionDtlsContextRetrieverFactory>(retrieverFactory_, dtlsContextManager),
        sourceFactory_, std::make_shared<FirstValidPacketNotifierAdapter>(firstValidPacketNotifier), disposableFactory_,
        std::make_shared<RtcpStatisticsHandlerFactory>(updaterFactory_, timeSeriesBuilderFactory, unusedKeyLookup),
        calculatorFactory_, subscriptionStatistics_, logger);
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
