#pragma once

#include "Pipeline/MediaProtocol.h"
#include "Pipeline/MediaType.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace tavrin {
namespace media {

class ISourceDeviceInfo;

// Names one published local source: its media type, one protocol it delivers and its device. Two
// device objects with the same id are the same device.
class MediaSourceDescriptor {
public:
    // Throws TavrinException for a null device.
    MediaSourceDescriptor(const pipeline::MediaType& mediaType, const pipeline::MediaProtocol& protocol,
                          const std::shared_ptr<const ISourceDeviceInfo>& sourceDevice);

    pipeline::MediaType GetMediaType() const { return mediaType_; }
    pipeline::MediaProtocol GetProtocol() const { return protocol_; }
    const std::shared_ptr<const ISourceDeviceInfo>& GetSourceDevice() const { return sourceDevice_; }
    // The device's id, read once.
    const std::string& GetDeviceId() const { return deviceId_; }

    // By media type, then protocol, then device id.
    bool operator<(const MediaSourceDescriptor& other) const;
    bool operator==(const MediaSourceDescriptor& other) const { return !(*this < other) && !(other < *this); }
    bool operator!=(const MediaSourceDescriptor& other) const { return !(*this == other); }

private:
    pipeline::MediaType mediaType_;
    pipeline::MediaProtocol protocol_;
    std::shared_ptr<const ISourceDeviceInfo> sourceDevice_;
    std::string deviceId_;
};

}  // namespace media
}  // namespace tavrin

namespace std {

template <>
struct hash<tavrin::media::MediaSourceDescriptor> {
    // Boost's hash_combine from 0 over the media type, the protocol and the hash of the device id.
    size_t operator()(const tavrin::media::MediaSourceDescriptor& descriptor) const;
};

}  // namespace std
