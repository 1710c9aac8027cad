#pragma once

#include "Media/ISourceDeviceInfo.h"

#include <ostream>
#include <string>
#include <utility>

namespace tavrin {
namespace media {

class SourceDeviceInfo final : public ISourceDeviceInfo {
public:
    SourceDeviceInfo(std::string name, pipeline::MediaType mediaType, std::string id,
                     SourceDeviceType deviceType = SourceDeviceType::Null,
                     pipeline::SourceDeviceFacingMode facingMode = pipeline::SourceDeviceFacingMode::kUndefined,
                     pipeline::SourceDeviceLocation location = pipeline::SourceDeviceLocation::kUnknown)
        : name_(std::move(name)),
          mediaType_(mediaType),
          id_(std::move(id)),
          deviceType_(deviceType),
          facingMode_(facingMode),
          location_(location) {}

    // A copy of device under another id.
    SourceDeviceInfo(const ISourceDeviceInfo& device, std::string id)
        : SourceDeviceInfo(device.GetName(), device.GetMediaType(), std::move(id), device.GetDeviceType(),
                           device.GetFacingMode(), device.GetLocation()) {}

    std::string GetName() const override { return name_; }
    pipeline::MediaType GetMediaType() const override { return mediaType_; }
    std::string GetId() const override { return id_; }
    SourceDeviceType GetDeviceType() const override { return deviceType_; }
    pipeline::SourceDeviceFacingMode GetFacingMode() const override { return facingMode_; }
    pipeline::SourceDeviceLocation GetLocation() const override { return location_; }

    // "SourceDeviceInfo[Name=..,Id=..,MediaType=..,DeviceType=..,FacingMode=..,Location=..]".
    void Print(std::ostream* stream) const override {
        *stream << "SourceDeviceInfo[Name=" << name_ << ",Id=" << id_ << ",MediaType=" << mediaType_
                << ",DeviceType=" << deviceType_ << ",FacingMode=" << facingMode_ << ",Location=" << location_ << "]";
    }

private:
    const std::string name_;
    const pipeline::MediaType mediaType_;
    const std::string id_;
    const SourceDeviceType deviceType_;
    const pipeline::SourceDeviceFacingMode facingMode_;
    const pipeline::SourceDeviceLocation location_;
};

}  // namespace media
}  // namespace tavrin
