/*
 * Checks how the enumerator turns the cameras of the capture device directory into source device
 * descriptions, both their order and their fields. The listing test fills the process-wide
 * directory before each query, and the fixture empties it afterwards. The description test passes
 * cameras straight to the enumerator instead.
 */
#include "Media/Apple/AvFoundationCaptureDeviceEnumerator.h"

#include "Media/ISourceDeviceInfo.h"
#include "Platform/Capture/CaptureDevice.h"
#include "Platform/Capture/CaptureDeviceDirectory.h"
#include "Platform/Capture/PixelFormatType.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace apple {
namespace {

using platform::capture::CaptureDevice;
using platform::capture::CaptureDeviceDirectory;
using platform::capture::CaptureDevicePosition;

// The name is built from the id, which is why camera x is expected as "Camera x" below.
std::shared_ptr<CaptureDevice> Camera(const std::string& id, CaptureDevicePosition position) {
    return std::make_shared<CaptureDevice>(id, "Camera " + id, position,
                                           std::vector<uint32_t>{platform::capture::PixelFormatType::k32BGRA});
}

// Keeps order and duplicates, so one comparison covers both.
std::vector<std::string> Ids(const std::vector<std::shared_ptr<const ISourceDeviceInfo>>& devices) {
    std::vector<std::string> ids;
    for (const auto& device : devices) {
        ids.push_back(device->GetId());
    }
    return ids;
}

class AvFoundationCaptureDeviceEnumeratorTest : public testing::Test {
protected:
    // The directory is a singleton: without the reset, cameras would leak into the next test, even
    // after a failure.
    ~AvFoundationCaptureDeviceEnumeratorTest() override { CaptureDeviceDirectory::Instance().Reset(); }

    AvFoundationCaptureDeviceEnumerator enumerator_;
};

TEST_F(AvFoundationCaptureDeviceEnumeratorTest, ListsTheDefaultCameraFirstAndOnce) {
    auto a = Camera("a", CaptureDevicePosition::Front);
    auto b = Camera("b", CaptureDevicePosition::Back);
    auto c = Camera("c", CaptureDevicePosition::Unspecified);
    struct Case {
        std::shared_ptr<CaptureDevice> defaultDevice;
        std::vector<std::string> ids;
    };
    // A default of b moves it to the front while a and c keep the directory's order. Without a
    // default, or with a, which is already first, that order stays as it is.
    for (const auto& c2 : {Case{b, {"b", "a", "c"}}, Case{nullptr, {"a", "b", "c"}}, Case{a, {"a", "b", "c"}}}) {
        CaptureDeviceDirectory::Instance().Replace({a, b, c}, c2.defaultDevice);
        EXPECT_EQ(Ids(enumerator_.EnumerateSourceDevices(pipeline::MediaType::kVideo)), c2.ids);
    }
    // The cameras of the last case are still registered, so the empty result comes from the media
    // type.
    EXPECT_TRUE(enumerator_.EnumerateSourceDevices(pipeline::MediaType::kAudio).empty());
}

TEST_F(AvFoundationCaptureDeviceEnumeratorTest, DescribesEachCameraByItsPosition) {
    struct Case {
        CaptureDevicePosition position;
        pipeline::SourceDeviceFacingMode facingMode;
    };
    for (const auto& c : {Case{CaptureDevicePosition::Back, pipeline::SourceDeviceFacingMode::kEnvironmentFacing},
                          Case{CaptureDevicePosition::Front, pipeline::SourceDeviceFacingMode::kUserFacing},
                          Case{CaptureDevicePosition::Unspecified, pipeline::SourceDeviceFacingMode::kUndefined}}) {
        // The camera is not registered in the directory, so the description must come from the
        // object alone.
        const auto device = enumerator_.FromCaptureDevice(pipeline::MediaType::kVideo, Camera("x", c.position));
        EXPECT_EQ(device->GetFacingMode(), c.facingMode);
        EXPECT_EQ(device->GetName(), "Camera x");
        EXPECT_EQ(device->GetId(), "x");
        EXPECT_EQ(device->GetMediaType(), pipeline::MediaType::kVideo);
        EXPECT_EQ(device->GetDeviceType(), pipeline::SourceDeviceType::kPhysical);
        EXPECT_EQ(device->GetLocation(), pipeline::SourceDeviceLocation::kUnknown);
    }
}

}  // namespace
}  // namespace apple
}  // namespace media
}  // namespace tavrin
