/*
 * Splits each decoded compound message into its packets, derives a lookup key from each packet's
 * header and calls Update on the updaters the retriever visits for that key. The source holds no
 * state besides the shared retriever.
 */
#include "Rtcp/StatisticsUpdatingRtcpSource.h"

#include "Protocol/Rtcp/Parsing/RtcpDecryptedCompoundMessage.h"

#include <utility>

namespace tavrin {
namespace protocol {
namespace rtcp {

StatisticsUpdatingRtcpSource::StatisticsUpdatingRtcpSource(std::shared_ptr<const RtcpStatisticsRetriever> retriever)
    : retriever_(std::move(retriever)) {}

void StatisticsUpdatingRtcpSource::Print(std::ostream* stream) const {
    *stream << "StatisticsUpdatingRtcpSource[StatisticsUpdaters=";
    retriever_->Print(stream);
    *stream << "]";
}

IRtcpStatisticsUpdater::PayloadTypeKey StatisticsUpdatingRtcpSource::KeyOf(const parsing::IRtcpPacket& packet) {
    IRtcpStatisticsUpdater::PayloadTypeKey key;
    key.PacketType = packet.GetPayloadType();
    // Only feedback packets carry an FMT in this header field. In sender and receiver reports the
    // same bits hold the report count, so using them there would give reports with one and two
    // blocks different keys.
    if (key.PacketType == parsing::RtcpPayloadType::kTransportLayerFeedback ||
        key.PacketType == parsing::RtcpPayloadType::kPayloadSpecificFeedback) {
        key.FeedbackMessageType = packet.GetRtcpHeader().GetPacketTypeSpecificInformation();
    }
    return key;
}

bool StatisticsUpdatingRtcpSource::HandleRtcpMessage(
    const std::shared_ptr<parsing::RtcpDecryptedCompoundMessage>& message,
    const std::shared_ptr<pipeline::Payload>& payload) {
    for (const auto& packet : message->GetPackets()) {
        UpdateStatisticsForPacket(KeyOf(*packet), payload, packet);
    }
    return true;
}

void StatisticsUpdatingRtcpSource::UpdateStatisticsForPacket(
    const IRtcpStatisticsUpdater::PayloadTypeKey& key, const std::shared_ptr<pipeline::Payload>& payload,
    const std::shared_ptr<parsing::IRtcpPacket>& packet) const {
    // The lambda borrows payload and packet by reference, so it is valid only while this call
    // runs.
    retriever_->Visit(
        key, [&](const std::shared_ptr<IRtcpStatisticsUpdater>& updater) { updater->Update(payload, packet); });
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
