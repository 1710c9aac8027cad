/*
 * Holds back outgoing media until DTLS has produced local keys. ApplyFilter either hands the
 * container to the sink or returns without calling it, which is the drop. Once keys are found, a
 * flag short-circuits the later calls, so the retriever is no longer asked. The flag and the drop
 * counter are plain fields, so calls must not overlap.
 */
#include "Rtp/UndeterminedDtlsContextPacketDroppingFilter.h"

#include "Common/Logging/LogStatement.h"
#include "Pipeline/Payload.h"

#include <chrono>
#include <utility>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace {

// The protected and the plain kinds both count, so a packet is held back whether or not it is
// already marked as SRTP or SRTCP.
bool IsTransportPacket(pipeline::MediaType type) {
    return type == pipeline::MediaType::kRtcp || type == pipeline::MediaType::kSrtcp ||
           type == pipeline::MediaType::kRtp || type == pipeline::MediaType::kSrtp;
}

}  // namespace

UndeterminedDtlsContextPacketDroppingFilter::UndeterminedDtlsContextPacketDroppingFilter(
    const std::shared_ptr<const protocol::crypto::IDtlsContextRetriever>& dtlsContextRetriever,
    const std::shared_ptr<logging::Logger>& logger)
    : dtlsContextRetriever_(dtlsContextRetriever), logger_(logger->Clone()) {}

void UndeterminedDtlsContextPacketDroppingFilter::Print(std::ostream* stream) const {
    *stream << "UndeterminedDtlsContextPacketDroppingFilter[IDtlsContextRetriever=";
    dtlsContextRetriever_->Print(stream);
    *stream << "]";
}

void UndeterminedDtlsContextPacketDroppingFilter::ApplyFilter(
    pipeline::PayloadContainer&& container, const pipeline::MediaSinkHandler2<pipeline::PayloadContainer&&>& sink) {
    if (determined_) {
        sink(std::move(container));
        return;
    }
    // The payload is dereferenced unchecked, so the container must hold one. The reference is used
    // for logging only before the container is moved on.
    const pipeline::Payload& payload = *container.payload;
    // This path leaves determined_ unset, so IsEnabled is asked again for the next transport
    // packet and a later change takes effect.
    if (!IsTransportPacket(payload.GetMediaType()) || !dtlsContextRetriever_->IsEnabled()) {
        sink(std::move(container));
        return;
    }
    std::vector<protocol::crypto::ProtectionProfileAndCryptoKey> candidates;
    // The candidates serve only to test whether local keys exist; they are discarded on return.
    if (dtlsContextRetriever_->TryGetProtectionProfilesAndCryptoKeys(protocol::crypto::CryptoType::Local,
                                                                     &candidates)) {
        // Written at most once, because determined_ is set right after, and left out when nothing
        // was dropped.
        if (droppedPacketCount_ != 0) {
            TAVRIN_LOG(logger_, Info) << "[" << droppedPacketCount_
                                      << "] packets dropped before dtls context was determined: " << payload;
        }
        determined_ = true;
        sink(std::move(container));
        return;
    }
    // The count is read before the increment, so it covers the earlier drops and leaves out the
    // packet at hand.
    TAVRIN_LOG_THROTTLED(logger_, Debug, std::chrono::seconds(kDroppedLineIntervalSeconds))
        << "[" << droppedPacketCount_
        << "] total packets have been dropped as we wait for the dtls context to be determined: " << payload;
    ++droppedPacketCount_;
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
