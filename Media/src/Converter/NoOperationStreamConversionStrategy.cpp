#include "Media/Converter/NoOperationStreamConversionStrategy.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace media {
namespace converter {

bool NoOperationStreamConversionStrategy::NeedsConversion(
    const std::shared_ptr<webrtc::IStreamSubscription>& /*subscription*/) const {
    return false;
}

std::shared_ptr<webrtc::IStreamSubscription> NoOperationStreamConversionStrategy::Convert(
    const std::shared_ptr<webrtc::IStreamSubscription>& /*subscription*/,
    const std::shared_ptr<threading::ThreadsafeDispatcher>& /*dispatcher*/,
    const std::shared_ptr<protocol::sdp::SdpMedia>& /*firstMedia*/,
    const std::shared_ptr<protocol::sdp::SdpMedia>& /*secondMedia*/,
    const std::shared_ptr<logging::Logger>& /*logger*/) {
    TAVRIN_CHECK_AT_LEVEL(false, ::tavrin::logging::LogLevel::Warn, "No operation conversion should never be called");
    return nullptr;
}

}  // namespace converter
}  // namespace media
}  // namespace tavrin
