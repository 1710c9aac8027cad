#include "Rtp/AbsoluteSendTimeStamper.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/LoggingUtilities.h"
#include "Rtp/Parsing/RtpHeaderExtensionBuilder.h"
#include "Rtp/Parsing/RtpHeaderExtensionReaderFactory.h"

#include <cmath>
#include <utility>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace {

constexpr int64_t kMicrosecondsFrom1900To1970 = 2208988800LL * 1000000LL;

}  // namespace

AbsoluteSendTimeStamper::AbsoluteSendTimeStamper(
    const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<const parsing::ExtendedPayloadBuilderFactory>& payloadBuilderFactory,
    const std::shared_ptr<logging::Logger>& logger, std::shared_ptr<const parsing::RtpHeaderExtensionMap> extensionMap)
    : timeProvider_(timeProvider),
      payloadBuilderFactory_(payloadBuilderFactory),
      extensionMap_(extensionMap ? std::move(extensionMap) : parsing::RtpHeaderExtensionMap::CreateDefault()),
      headerExtensionReader_(parsing::RtpHeaderExtensionReaderFactory(extensionMap_).GetHeaderExtensionReader()),
      logger_(logger) {}

uint32_t AbsoluteSendTimeStamper::ToAbsoluteSendTime(std::chrono::microseconds steadyTime) {
    const int64_t ntpMicroseconds = steadyTime.count() + kMicrosecondsFrom1900To1970;
    const int64_t seconds = ntpMicroseconds / 1000000;
    const int64_t remainder = ntpMicroseconds - seconds * 1000000;
    const double fraction = std::round((static_cast<double>(remainder) / 1000000.0) * 4294967296.0);
    const uint32_t fractionBits = fraction >= 4294967295.0 ? 0xffffffffu
                                  : fraction <= 0.0        ? 0u
                                                           : static_cast<uint32_t>(fraction);
    const uint64_t ntp = (static_cast<uint64_t>(static_cast<uint32_t>(seconds)) << 32) | fractionBits;
    return static_cast<uint32_t>((ntp >> 14) & 0xffffffu);
}

bool AbsoluteSendTimeStamper::TryStamp(const std::shared_ptr<pipeline::Payload>& payload,
                                       std::shared_ptr<pipeline::Payload>* stamped) const {
    if (payload->GetMediaType() != pipeline::MediaType::kRtp) {
        *stamped = payload;
        return true;
    }
    const pipeline::rtp::RtpPayloadInfo& info = payload->GetPayloadInfo().GetRtpInfo();
    const memory::Buffer2& data = payload->GetBuffer2();
    if (data.GetTotalSize() < info.extensionHeaderSize) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, std::chrono::seconds(5))
            << "Unable to build payload with updated header extension. Input payload [" << *payload << "]";
        return false;
    }
    parsing::RtpHeaderExtensionBuilder builder(extensionMap_);
    uint16_t profile = parsing::kOneByteHeaderExtensionProfile;
    if (info.extensionHeaderSize != 0) {
        parsing::RtpHeaderExtension extension;
        if (headerExtensionReader_.TryRead(memory::Buffer2View<const uint8_t*>(data), info.extensionHeaderSize, nullptr,
                                           &extension)) {
            profile = extension.definedByProfile;
            builder.WithHeaderExtension(std::move(extension));
        } else {
            TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, std::chrono::seconds(5))
                << "Unable to read header extension buffer ["
                << logging::LoggingUtilities::HexByteBuffer2ViewToString(
                       memory::Buffer2View<const uint8_t*>(data, 0, info.extensionHeaderSize))
                << "] from payload [" << *payload << "]";
        }
    }
    if (parsing::GetRtpHeaderExtensionElementForm(profile) == parsing::RtpHeaderExtensionElementForm::kOpaque) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, std::chrono::seconds(5))
            << "Unable to recognize header extension element type [" << profile << "]";
    } else {
        builder.WithElement(sdp::HeaderExtensionElementDataType::kAbsoluteSendTime,
                            ToAbsoluteSendTime(timeProvider_->GetSteadyClockTimePoint().time_since_epoch()));
    }
    parsing::RtpHeaderExtension extension;
    auto payloadBuilder = payloadBuilderFactory_->CreateExtendedPayloadBuilder();
    if (!builder.TryBuildHeaderExtension(&extension) ||
        !payloadBuilder.WithPayload(payload).WithHeaderExtension(extension).TryBuildPayload(stamped)) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, std::chrono::seconds(5))
            << "Unable to build payload with updated header extension. Input payload [" << *payload << "]";
        return false;
    }
    return true;
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
