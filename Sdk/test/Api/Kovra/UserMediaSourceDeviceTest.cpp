/*
 * Checks how GetSourceDevice() picks a device from an enumerator's list and what it reports when
 * none fits. Most checks replace the enumerator with a fixed list, so that the order and
 * properties of the candidates are known; the rest use the devices the fixture enumerates. The
 * fixed list is put into media_ after Build(), so the tests rely on the enumerator being read at
 * each selection. The rules depend on the order of the list, so reordering it changes the expected
 * ids.
 */
#include "UserMediaFixture.h"

#include "CommonTest/FailureOf.h"

#include "Media/FixedSourceDeviceEnumerator.h"
#include "Media/SourceDeviceInfo.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {
namespace test {
namespace {

using media::SourceDeviceInfo;
using pipeline::MediaType;
using pipeline::SourceDeviceFacingMode;
using pipeline::SourceDeviceType;

class UserMediaSourceDeviceTest : public UserMediaFixture {
protected:
    // Three cameras in place of the enumerated ones: environment-facing, without facing mode, user-facing.
    void UseThreeCameras() {
        // Valid indices are 0 to 2. The name "USB 3 Camera" contains a digit that is no valid
        // index, and the list has no audio device, which the failure test relies on.
        media_->sourceDeviceEnumerator_ = std::make_shared<media::FixedSourceDeviceEnumerator>(
            std::vector<std::shared_ptr<const media::ISourceDeviceInfo>>{
                std::make_shared<const SourceDeviceInfo>("Rear Wide", MediaType::kVideo, "a",
                                                         pipeline::SourceDeviceType::kPhysical,
                                                         SourceDeviceFacingMode::kEnvironmentFacing),
                std::make_shared<const SourceDeviceInfo>("Desk", MediaType::kVideo, "b",
                                                         pipeline::SourceDeviceType::kPhysical),
                std::make_shared<const SourceDeviceInfo>("USB 3 Camera", MediaType::kVideo, "c;1",
                                                         pipeline::SourceDeviceType::kPhysical,
                                                         SourceDeviceFacingMode::kUserFacing),
            });
    }
};

// Each rule is tried against a competing one, so a changed order of rules shows up as a different
// id.
TEST_F(UserMediaSourceDeviceTest, RulesApplyInOrderEnabledWildcardDeviceIdFacingMode) {
    const auto userMedia = Build();
    UseThreeCameras();
    struct Case {
        bool enabled;
        // boost::none means that no facing mode was given, while kUndefined is a value of its own;
        // neither rules out a camera, so both end at the first one, "a".
        boost::optional<SourceDeviceFacingMode> facingMode;
        std::string deviceId;
        boost::optional<std::string> wildcard;
        std::string expectedId;
    };
    const auto user = SourceDeviceFacingMode::kUserFacing;
    const auto undefined = SourceDeviceFacingMode::kUndefined;
    // With wildcard "-1" and the user-facing mode, "-1" is no index and part of no name, and there
    // is no device id, so the facing mode decides: "a" faces the other way and is skipped, and "b"
    // has no facing mode and is taken before the matching "c;1". The number 18446744073709551616
    // is 2^64, one more than 64 unsigned bits hold; it must not fail the call, and with nothing
    // else asked the first camera is returned.
    const Case cases[] = {
        // A disabled track takes the last device, whatever else is asked.
        {false, user, "a", std::string("0"), "c;1"},
        // Indices.
        {true, boost::none, "", std::string("1"), "b"},
        {true, boost::none, "", std::string("+2"), "c;1"},
        {true, boost::none, "", std::string("-0"), "a"},
        // No valid index: the name decides ("USB 3 Camera" holds "3"), else the later rules.
        {true, boost::none, "", std::string("3"), "c;1"},
        {true, user, "", std::string("-1"), "b"},
        {true, boost::none, "", std::string("18446744073709551616"), "a"},
        // Names, without regard to case; the empty wildcard is part of every name.
        {true, boost::none, "b", std::string("usb"), "c;1"},
        {true, boost::none, "b", std::string("dESk"), "b"},
        {true, boost::none, "c;1", std::string(""), "a"},
        // A wildcard that matches nothing falls through to the device id.
        {true, user, "b", std::string("zzz"), "b"},
        // The device id wins over the facing mode.
        {true, user, "a", boost::none, "a"},
        // Facing mode: a device facing the other way is skipped, one without facing mode is taken.
        {true, user, "", boost::none, "b"},
        {true, undefined, "", boost::none, "a"},
        {true, boost::none, "", boost::none, "a"},
    };
    for (const auto& c : cases) {
        const auto device =
            userMedia->GetSourceDevice(MediaType::kVideo, c.enabled, c.facingMode, c.deviceId, c.wildcard);
        // Stops before a null device is dereferenced.
        ASSERT_TRUE(device);
        EXPECT_EQ(device->GetId(), c.expectedId) << "enabled " << c.enabled << ", device id [" << c.deviceId
                                                 << "], wildcard [" << c.wildcard.value_or("N/A") << "]";
    }
}

TEST_F(UserMediaSourceDeviceTest, FailsWhenNoDeviceQualifies) {
    const auto userMedia = Build();
    UseThreeCameras();
    struct Case {
        MediaType mediaType;
        boost::optional<SourceDeviceFacingMode> facingMode;
        std::string deviceId;
        std::string message;
    };
    // An unknown id is final: camera "a" has the environment-facing mode asked for with "nope",
    // but is not taken instead. The id "A" does not find "a", so ids are compared with regard to
    // case, unlike the names matched by a wildcard.
    const Case cases[] = {
        {MediaType::kVideo, SourceDeviceFacingMode::kEnvironmentFacing, "nope",
         "Requested [video] source device with ID [nope] and facing mode [environment-facing] not registered"},
        {MediaType::kVideo, boost::none, "A",
         "Requested [video] source device with ID [A] and facing mode [N/A] not registered"},
        {MediaType::kAudio, boost::none, "", "Found no [audio] devices"},
    };
    for (const auto& c : cases) {
        const std::string failure = tavrin::test::FailureOf(
            [&] { userMedia->GetSourceDevice(c.mediaType, true, c.facingMode, c.deviceId, boost::none); });
        // Only the end of the failure text is compared, which leaves open what precedes the
        // message. The colon and space make sure that the message starts where expected.
        const std::string tail = ": " + c.message;
        // Without this check a text shorter than the tail would make the unsigned subtraction wrap
        // around, and substr() would throw.
        ASSERT_GE(failure.size(), tail.size()) << failure;
        EXPECT_EQ(failure.substr(failure.size() - tail.size()), tail);
    }
    // Only the environment-facing camera faces away from the user; with its facing mode asked for
    // and the others removed, nothing faces the user.
    media_->sourceDeviceEnumerator_ = std::make_shared<media::FixedSourceDeviceEnumerator>(
        std::vector<std::shared_ptr<const media::ISourceDeviceInfo>>{std::make_shared<const SourceDeviceInfo>(
            "Rear Wide", MediaType::kVideo, "a", pipeline::SourceDeviceType::kPhysical,
            SourceDeviceFacingMode::kEnvironmentFacing)});
    // No id is given, hence the empty brackets. A device that faces the other way is refused even
    // when it is the only one.
    EXPECT_NE(tavrin::test::FailureOf([&] {
                  userMedia->GetSourceDevice(MediaType::kVideo, true, SourceDeviceFacingMode::kUserFacing, "",
                                             boost::none);
              }).find("with ID [] and facing mode [user-facing] not registered"),
              std::string::npos);
}

// The enumerated stand-ins: cameras by facing mode, microphones first the upper one, and the
// selection written to the log with every candidate.
TEST_F(UserMediaSourceDeviceTest, ChoosesAmongTheEnumeratedStandIns) {
    const auto userMedia = Build();
    EXPECT_EQ(
        userMedia->GetSourceDevice(MediaType::kVideo, true, SourceDeviceFacingMode::kEnvironmentFacing, "", boost::none)
            ->GetId(),
        "AvFoundation#backCamera");
    EXPECT_EQ(userMedia->GetSourceDevice(MediaType::kVideo, true, SourceDeviceFacingMode::kUserFacing, "", boost::none)
                  ->GetId(),
              "AvFoundation#frontCamera");
    EXPECT_EQ(userMedia->GetSourceDevice(MediaType::kVideo, true, boost::none, "Synthetic#syntheticVideo", boost::none)
                  ->GetId(),
              "Synthetic#syntheticVideo");
    // A disabled track takes the last device of its media type, here the URI device.
    EXPECT_EQ(userMedia->GetSourceDevice(MediaType::kVideo, false, boost::none, "", boost::none)->GetId(),
              "Uri#uriVideo");
    // "lower" is no index, so it is looked for in the names and picks the second microphone
    // instead of the upper one.
    EXPECT_EQ(userMedia->GetSourceDevice(MediaType::kAudio, true, boost::none, "", std::string("lower"))->GetId(),
              "CoreAudio#lowerMicrophone");

    // Two microphones with known properties make the whole log line predictable. The second is
    // given only a name, media type and id, so its entry shows the defaults: device type null,
    // facing mode undefined and location kUnknown.
    media_->sourceDeviceEnumerator_ = std::make_shared<media::FixedSourceDeviceEnumerator>(
        std::vector<std::shared_ptr<const media::ISourceDeviceInfo>>{
            std::make_shared<const SourceDeviceInfo>(
                "Upper", MediaType::kAudio, "u", pipeline::SourceDeviceType::kPhysical,
                SourceDeviceFacingMode::kUndefined, pipeline::SourceDeviceLocation::kUpper),
            std::make_shared<const SourceDeviceInfo>("Null", MediaType::kAudio, "n")});
    // Called for its log entry, so the result is dropped. The wildcard "x" occurs in neither name,
    // and the id "u" then decides.
    userMedia->GetSourceDevice(MediaType::kAudio, true, boost::none, "u", std::string("x"));
    // Both candidates must be listed in enumeration order. Their hashes are part of the text, so a
    // different hash computation fails here too.
    EXPECT_TRUE(log_.Contains(
        "Attempting to select source device for the following properties: [audio], enabled [1], facing mode [N/A], "
        "device id [u], and wildcard [x]. Selecting from available devices: "
        "SourceDeviceInfo[Name=Upper,Id=u,Hash=4118178287682177784,MediaType=audio,DeviceType=physical,"
        "FacingMode=undefined,Location=kUpper], "
        "SourceDeviceInfo[Name=Null,Id=n,Hash=5340364748981899800,MediaType=audio,DeviceType=null,"
        "FacingMode=undefined,Location=kUnknown]"));
}

}  // namespace
}  // namespace test
}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
