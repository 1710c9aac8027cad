/*
 * Lists the cameras known to the capture directory as source device descriptions, with the default
 * camera first. Each camera is converted by FromCaptureDevice, and the descriptions' ids decide
 * which entries are duplicates. The enumerator stores nothing between calls.
 */
#include "Media/Apple/AvFoundationCaptureDeviceEnumerator.h"

#include "Media/SourceDeviceInfo.h"
#include "Platform/Capture/CaptureDevice.h"
#include "Platform/Capture/CaptureDeviceDirectory.h"

namespace tavrin {
namespace media {
namespace apple {

using platform::capture::CaptureDevice;
using platform::capture::CaptureDeviceDirectory;
using platform::capture::CaptureDevicePosition;

std::vector<std::shared_ptr<const ISourceDeviceInfo>> AvFoundationCaptureDeviceEnumerator::EnumerateSourceDevices(
    pipeline::MediaType mediaType) const {
    std::vector<std::shared_ptr<const ISourceDeviceInfo>> devices;
    // Only video devices are listed here; another media type gets an empty list, not an error.
    if (mediaType != pipeline::MediaType::kVideo) {
        return devices;
    }
    const auto& directory = CaptureDeviceDirectory::Instance();
    std::shared_ptr<const ISourceDeviceInfo> defaultDevice;
    if (const auto device = directory.GetDefaultDevice()) {
        defaultDevice = FromCaptureDevice(mediaType, device);
        devices.push_back(defaultDevice);
    }
    for (const auto& device : directory.GetDevices()) {
        auto description = FromCaptureDevice(mediaType, device);
        // The directory may list the default camera again, so it is skipped by id. With default B
        // and a directory of A, B and C, the result is B, A, C. Without a default, the directory's
        // order is kept as it is.
        if (!defaultDevice || description->GetId() != defaultDevice->GetId()) {
            devices.push_back(std::move(description));
        }
    }
    return devices;
}

std::shared_ptr<const ISourceDeviceInfo> AvFoundationCaptureDeviceEnumerator::FromCaptureDevice(
    pipeline::MediaType mediaType, const std::shared_ptr<CaptureDevice>& device) const {
    auto facingMode = pipeline::SourceDeviceFacingMode::kUndefined;
    // A back camera faces the environment and a front camera faces the user; any other position
    // stays undefined.
    switch (device->GetPosition()) {
        case CaptureDevicePosition::Back:
            facingMode = pipeline::SourceDeviceFacingMode::kEnvironmentFacing;
            break;
        case CaptureDevicePosition::Front:
            facingMode = pipeline::SourceDeviceFacingMode::kUserFacing;
            break;
        default:
            break;
    }
    return std::make_shared<SourceDeviceInfo>(device->GetLocalizedName(), mediaType, device->GetUniqueId(),
                                              pipeline::SourceDeviceType::kPhysical, facingMode,
                                              pipeline::SourceDeviceLocation::kUnknown);
}

}  // namespace apple
}  // namespace media
}  // namespace tavrin
