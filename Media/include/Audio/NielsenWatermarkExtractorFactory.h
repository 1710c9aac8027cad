#pragma once

#include "Media/Audio/NielsenWatermarkExtractor.h"

#include <cstdint>
#include <memory>
#include <string>

#include <boost/optional.hpp>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace media {
namespace audio {

// Makes the extractors of Nielsen watermarks from decoded audio, for one set of Nielsen information tags.
class NielsenWatermarkExtractorFactory final {
public:
    NielsenWatermarkExtractorFactory(uint64_t vendorId, std::string distributorId, std::string deviceId,
                                     std::string systemVersion, uint8_t breakoutCode,
                                     const std::shared_ptr<logging::Logger>& logger)
        : vendorId_(vendorId),
          distributorId_(distributorId),
          deviceId_(deviceId),
          systemVersion_(systemVersion),
          breakoutCode_(breakoutCode),
          logger_(logger) {}

    const uint64_t& GetVendorId() const { return vendorId_; }
    const std::string& GetDistributorId() const { return distributorId_; }
    const std::string& GetDeviceId() const { return deviceId_; }
    const std::string& GetSystemVersion() const { return systemVersion_; }
    const uint8_t& GetBreakoutCode() const { return breakoutCode_; }

    // An extractor for audio at the sample rate reporting to the delegate; none, since this system
    // has no watermark decoder.
    boost::optional<std::shared_ptr<NielsenWatermarkExtractor>> TryCreateExtractor(
        uint64_t /*sampleRate*/, const std::weak_ptr<NielsenWatermarkExtractor::IId3TagDelegate>& /*delegate*/) const {
        return boost::none;
    }

private:
    const uint64_t vendorId_;
    const std::string distributorId_;
    const std::string deviceId_;
    const std::string systemVersion_;
    const uint8_t breakoutCode_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace audio
}  // namespace media
}  // namespace tavrin
