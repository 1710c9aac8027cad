#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/Logger.h"
#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadContainer.h"

#include <memory>
#include <string>

namespace tavrin {
namespace protocol {
namespace rtp {

// Logs RTP and SRTP packets that carry nothing beyond their header and header extension (a Debug
// line, throttled to one per 2 s per payload form). Passes everything on. T is the receive form
// (const std::shared_ptr<Payload>&) or the send form (PayloadContainer&&).
template <typename T>
class EmptyRtpPayloadLoggingFilter final : public pipeline::IPayloadFilter2<T> {
public:
    EmptyRtpPayloadLoggingFilter(const std::shared_ptr<logging::Logger>& logger,
                                 const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
                                 const std::string& identifier);

    void Print(std::ostream* stream) const override;
    void ApplyFilter(T payload, const pipeline::MediaSinkHandler2<T>& sink) override;

private:
    const std::shared_ptr<logging::Logger> logger_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::string identifier_;
};

extern template class EmptyRtpPayloadLoggingFilter<const std::shared_ptr<pipeline::Payload>&>;
extern template class EmptyRtpPayloadLoggingFilter<pipeline::PayloadContainer&&>;

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
