#include "Media/MediaSourceDescriptor.h"

#include "Media/ISourceDeviceInfo.h"

#include "Common/System/Checks.h"

#include <boost/functional/hash.hpp>

#include <tuple>

namespace tavrin {
namespace media {

namespace {

const std::shared_ptr<const ISourceDeviceInfo>& CheckedDevice(const std::shared_ptr<const ISourceDeviceInfo>& device) {
    TAVRIN_CHECK_AT_LEVEL(device != nullptr, ::tavrin::logging::LogLevel::Warn,
                          "Cannot construct MediaSourceDescriptor with invalid source device");
    return device;
}

}  // namespace

MediaSourceDescriptor::MediaSourceDescriptor(const pipeline::MediaType& mediaType,
                                             const pipeline::MediaProtocol& protocol,
                                             const std::shared_ptr<const ISourceDeviceInfo>& sourceDevice)
    : mediaType_(mediaType),
      protocol_(protocol),
      sourceDevice_(CheckedDevice(sourceDevice)),
      deviceId_(sourceDevice_->GetId()) {}

bool MediaSourceDescriptor::operator<(const MediaSourceDescriptor& other) const {
    const auto type = static_cast<uint32_t>(mediaType_);
    const auto otherType = static_cast<uint32_t>(other.mediaType_);
    const auto protocol = static_cast<uint32_t>(protocol_);
    const auto otherProtocol = static_cast<uint32_t>(other.protocol_);
    return std::tie(type, protocol, deviceId_) < std::tie(otherType, otherProtocol, other.deviceId_);
}

}  // namespace media
}  // namespace tavrin

namespace std {

size_t hash<tavrin::media::MediaSourceDescriptor>::operator()(
    const tavrin::media::MediaSourceDescriptor& descriptor) const {
    size_t seed = 0;
    boost::hash_combine(seed, static_cast<uint8_t>(descriptor.GetMediaType()));
    boost::hash_combine(seed, static_cast<uint16_t>(descriptor.GetProtocol()));
    const auto& id = descriptor.GetDeviceId();
    boost::hash_combine(seed, boost::hash_range(id.begin(), id.end()));
    return seed;
}

}  // namespace std
