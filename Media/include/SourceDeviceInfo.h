/*
 * Holds the facts about one source device, fixed at construction, and hands them out through
 * ISourceDeviceInfo. The constructor that takes another device reads it through the interface's
 * getters and delegates to the main one, so the hash is worked out afresh for the new id instead
 * of being carried over. Since no field can change afterwards, a changed description means a new
 * object.
 */
#pragma once

#include "Media/ISourceDeviceInfo.h"

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>

namespace tavrin {
namespace media {

// The immutable description of one source device.
class SourceDeviceInfo final : public ISourceDeviceInfo {
public:
    // The hash is taken from the id argument, not from id_, so it does not depend on the order in
    // which the fields are declared. The defaults go by position: to give a location, a caller
    // must also give the device type and the facing mode.
    SourceDeviceInfo(const std::string& name, const pipeline::MediaType& mediaType, const std::string& id,
                     const pipeline::SourceDeviceType& deviceType = pipeline::SourceDeviceType::kNull,
                     const pipeline::SourceDeviceFacingMode& facingMode = pipeline::SourceDeviceFacingMode::kUndefined,
                     const pipeline::SourceDeviceLocation& location = pipeline::SourceDeviceLocation::kUnknown)
        : name_(name),
          mediaType_(mediaType),
          id_(id),
          deviceType_(deviceType),
          facingMode_(facingMode),
          location_(location),
          hash_(HashOfId(id)) {}

    // A copy of device under another id.
    SourceDeviceInfo(const ISourceDeviceInfo& device, const std::string& id)
        : SourceDeviceInfo(device.GetName(), device.GetMediaType(), id, device.GetDeviceType(), device.GetFacingMode(),
                           device.GetLocation()) {}

    // Boost's hash_combine of 0 with its 64-bit string hash of the id, chars taken as signed.
    static std::size_t HashOfId(const std::string& id);

    // Strings come back as copies, so a result stays valid after the object is gone.
    std::string GetName() const override { return name_; }
    pipeline::MediaType GetMediaType() const override { return mediaType_; }
    std::string GetId() const override { return id_; }
    pipeline::SourceDeviceType GetDeviceType() const override { return deviceType_; }
    pipeline::SourceDeviceFacingMode GetFacingMode() const override { return facingMode_; }
    pipeline::SourceDeviceLocation GetLocation() const override { return location_; }
    // Depends on the id alone: two descriptions with one id but different names have the same
    // hash.
    std::size_t GetHash() const override { return hash_; }

    // "SourceDeviceInfo[Name=..,Id=..,Hash=..,MediaType=..,DeviceType=..,FacingMode=..,Location=..]".
    void Print(std::ostream* stream) const override;

private:
    const std::string name_;
    const pipeline::MediaType mediaType_;
    const std::string id_;
    const pipeline::SourceDeviceType deviceType_;
    const pipeline::SourceDeviceFacingMode facingMode_;
    const pipeline::SourceDeviceLocation location_;
    // Computed once in the constructor, so GetHash does not walk the id again; it stays in step
    // with id_ because both are const.
    const std::size_t hash_;
};

}  // namespace media
}  // namespace tavrin
