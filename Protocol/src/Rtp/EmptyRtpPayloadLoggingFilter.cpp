/*
 * Compares the size of each RTP or SRTP packet with its header sizes and logs those with nothing
 * behind the headers, then forwards the payload whatever the result. One template body serves both
 * pipeline directions, reaching the payload through PayloadFlowAccessor.
 */
#include "Rtp/EmptyRtpPayloadLoggingFilter.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Memory/Buffer2.h"
#include "Common/Memory/IBuffer.h"
#include "Pipeline/PayloadFlowAccessor.h"
#include "Pipeline/PayloadInfo.h"

#include <chrono>
#include <utility>

namespace tavrin {
namespace protocol {
namespace rtp {

template <typename T>
EmptyRtpPayloadLoggingFilter<T>::EmptyRtpPayloadLoggingFilter(
    const std::shared_ptr<logging::Logger>& logger,
    const std::shared_ptr<const environment::ITimeProvider>& timeProvider, const std::string& identifier)
    : logger_(logger), timeProvider_(timeProvider), identifier_(identifier) {}

template <typename T>
void EmptyRtpPayloadLoggingFilter<T>::Print(std::ostream* stream) const {
    *stream << "EmptyRtpPayloadLoggingFilter[identifier=" << identifier_ << "]";
}

template <typename T>
void EmptyRtpPayloadLoggingFilter<T>::ApplyFilter(T payload, const pipeline::MediaSinkHandler2<T>& sink) {
    const std::shared_ptr<pipeline::Payload>& p = pipeline::PayloadFlowAccessor::GetPayload(payload);
    if (p != nullptr &&
        (p->GetMediaType() == pipeline::MediaType::kRtp || p->GetMediaType() == pipeline::MediaType::kSrtp)) {
        const pipeline::rtp::RtpPayloadInfo& info = p->GetPayloadInfo().GetRtpInfo();
        // Whichever form the data is held in: asking for the absent one would throw on the strand.
        uint64_t size = 0;
        // If neither form is present the size stays 0, and the packet is reported as empty.
        if (p->HasMediaDataAsBuffer2()) {
            size = p->GetBuffer2().GetTotalSize();
        } else if (p->HasMediaDataAsIBuffer()) {
            size = p->GetMediaData()->GetSize();
        }
        // Summed in 64 bits: two 32-bit sizes from outside must not wrap to a small number.
        if (size <= uint64_t{info.headerSize} + info.extensionHeaderSize) {
            // With a 12-byte header and an 8-byte extension, a packet of 20 bytes is logged and
            // one of 21 is not. Padding bytes count as content here.
            TAVRIN_LOG_THROTTLED_SITE(logger_, Debug, std::chrono::seconds(2))
                << "EmptyRtpPayloadLoggingFilter[identifier=" << identifier_ << "] received an empty payload: " << *p;
        }
    }
    // Has to stay last: in the send form this hands the container over as an rvalue, while p and
    // info refer into it.
    sink(std::forward<T>(payload));
}

// The member definitions are visible only in this source file, so a further payload form needs its
// own instantiation here and an extern declaration in the header.
template class EmptyRtpPayloadLoggingFilter<const std::shared_ptr<pipeline::Payload>&>;
template class EmptyRtpPayloadLoggingFilter<pipeline::PayloadContainer&&>;

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
