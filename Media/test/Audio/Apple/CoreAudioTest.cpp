/*
 * Checks the two halves of CoreAudio: the mapping between media protocols and linear PCM stream
 * descriptions, and the choice and listing of microphones. The mapping tests are pure calls with
 * values in and out. The microphone tests build ports with Port and Source, hand them to the
 * shared AudioSession, call CoreAudio or the enumerator, and then read the outcome both from the
 * returned device and from what was set on the session or the port. Since that session is one
 * object for the whole process, the fixture resets it around each test.
 */
#include "Audio/Apple/CoreAudio.h"
#include "AudioGraphFixture.h"

#include "Common/System/TavrinException.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "Media/Audio/Apple/CoreAudioCaptureDeviceEnumerator.h"
#include "Media/SourceDeviceInfo.h"

#include <gmock/gmock.h>

#include <sstream>

namespace tavrin {
namespace media {
namespace audio {
namespace apple {
namespace test {
namespace {

using pipeline::MediaProtocol;
using pipeline::audio::AudioChannels;
using platform::audiotoolbox::AudioSession;
using platform::audiotoolbox::AudioSessionDataSource;
using platform::audiotoolbox::AudioSessionPort;

// The caller keeps the returned pointer, so after a selection it can compare the port's preferred
// source by identity and read the polar pattern that was set on it.
std::shared_ptr<AudioSessionDataSource> Source(const std::string& name, const std::string& orientation,
                                               const std::string& location, std::vector<std::string> patterns) {
    auto source = std::make_shared<AudioSessionDataSource>();
    source->name = name;
    source->orientation = orientation;
    source->location = location;
    source->supportedPolarPatterns = std::move(patterns);
    return source;
}

// The name is derived from the uid, so "built-in" is called "built-in name"; the enumerator test
// relies on this to tell id and name apart. By default a port has no data sources and reports no
// voice processing.
std::shared_ptr<AudioSessionPort> Port(const std::string& uid, const std::string& type,
                                       std::vector<std::shared_ptr<AudioSessionDataSource>> sources = {},
                                       bool voiceProcessing = false) {
    auto port = std::make_shared<AudioSessionPort>();
    port->uid = uid;
    port->name = uid + " name";
    port->portType = type;
    port->dataSources = std::move(sources);
    port->hasHardwareVoiceCallProcessing = voiceProcessing;
    return port;
}

class CoreAudioTest : public ::testing::Test {
protected:
    // Resetting on both sides means a test neither inherits inputs, an injected failure or a
    // system version from an earlier one nor leaves its own behind.
    CoreAudioTest() { AudioSession::SharedInstance().Reset(); }
    ~CoreAudioTest() override { AudioSession::SharedInstance().Reset(); }
    const std::shared_ptr<logging::Logger> logger = std::make_shared<logging::Logger>("CoreAudio", boost::none, false);
};

// Each row goes to a description and back. The way back is not a full inverse: the planar
// protocols kPcmD and kPcmFloatD return as kPcm and kPcmFloat.
TEST_F(CoreAudioTest, MapsProtocolsToStreamDescriptionsAndBack) {
    struct Case {
        MediaProtocol protocol;
        uint32_t channels;
        // Core Audio's flag bits: 0x1 float, 0x4 signed integer, 0x8 packed, 0x20 non-interleaved.
        // Packed signed samples give 0x0C, and the planar form adds 0x20 to make 0x2C.
        uint32_t flags;
        uint32_t bits;
        // Interleaved data counts all channels, so 2 channels of 16 bits make 4 bytes.
        // Non-interleaved data counts one channel per buffer, so the same stereo audio makes 2.
        uint32_t bytesPerFrame;
        MediaProtocol back;
    };
    for (const auto& c : {Case{MediaProtocol::kPcm, 2, 0x0C, 16, 4, MediaProtocol::kPcm},
                          Case{MediaProtocol::kPcmFloat, 1, 0x09, 32, 4, MediaProtocol::kPcmFloat},
                          Case{MediaProtocol::kPcmD, 2, 0x2C, 16, 2, MediaProtocol::kPcm},
                          Case{MediaProtocol::kPcmFloatD, 2, 0x29, 32, 4, MediaProtocol::kPcmFloat}}) {
        SCOPED_TRACE(static_cast<int>(c.protocol));
        // The cast works because the enumerators of AudioChannels carry the channel count as their
        // value, which the mChannelsPerFrame check below depends on.
        const auto description = CoreAudio::AudioStreamBasicDescriptionFromAudioParameters(
            c.protocol, static_cast<AudioChannels>(c.channels), 44100);
        EXPECT_EQ(description.mSampleRate, 44100.0);
        EXPECT_EQ(description.mFormatID, platform::audiotoolbox::kAudioFormatLinearPCM);
        EXPECT_EQ(description.mFormatFlags, c.flags);
        EXPECT_EQ(description.mBitsPerChannel, c.bits);
        EXPECT_EQ(description.mBytesPerFrame, c.bytesPerFrame);
        // Linear PCM has one frame in a packet, so the packet and frame sizes must agree.
        EXPECT_EQ(description.mBytesPerPacket, c.bytesPerFrame);
        EXPECT_EQ(description.mFramesPerPacket, 1u);
        EXPECT_EQ(description.mChannelsPerFrame, c.channels);
        MediaProtocol back = MediaProtocol::kUndefined;
        EXPECT_TRUE(CoreAudio::TryGetMediaProtocolFromAudioStreamBasicDescription(description, &back));
        EXPECT_EQ(back, c.back);
    }
    // kUndefined is answered with a zeroed description, while a protocol that is defined but not
    // linear PCM, such as kPcmu, throws.
    const auto undefined = CoreAudio::AudioStreamBasicDescriptionFromAudioParameters(MediaProtocol::kUndefined,
                                                                                     AudioChannels::kStereo, 8000);
    EXPECT_EQ(undefined.mSampleRate, 0.0);
    EXPECT_EQ(undefined.mFormatID, 0u);
    // Caught by hand instead of with EXPECT_THROW so that the message can be checked for the
    // protocol's name.
    try {
        CoreAudio::AudioStreamBasicDescriptionFromAudioParameters(MediaProtocol::kPcmu, AudioChannels::kMono, 8000);
        FAIL() << "no exception";
    } catch (const system::TavrinException& error) {
        EXPECT_THAT(error.what(), ::testing::HasSubstr("MediaProtocol [PCMU] is not recognized"));
    }
    std::ostringstream text;
    text << CoreAudio::AudioStreamBasicDescriptionFromAudioParameters(MediaProtocol::kPcm, AudioChannels::kStereo,
                                                                      48000);
    // The format id is printed in decimal and the flags in hexadecimal: 1819304813 is 0x6C70636D,
    // the characters "lpcm", and c is 0x0C.
    EXPECT_EQ(text.str(),
              "ASBD=[SampleRate=48000, FormatID=1819304813, FormatFlags=c, BytesPerPacket=4, "
              "FramesPerPacket=1, BytesPerFrame=4, ChannelsPerFrame=2, BitsPerChannel=16, Reserved=0]");
}

TEST_F(CoreAudioTest, RefusesDescriptionsItCannotName) {
    // Declared before the first refused call, because a refusal raises a debug assertion that this
    // object has to receive and count.
    tavrin::test::ExpectedDebugAssertions expected;
    platform::audiotoolbox::AudioStreamBasicDescription description;
    MediaProtocol protocol = MediaProtocol::kUndefined;
    description.mFormatFlags = 0x4;  // signed, not packed
    description.mBitsPerChannel = 16;
    EXPECT_FALSE(CoreAudio::TryGetMediaProtocolFromAudioStreamBasicDescription(description, &protocol));
    description.mFormatFlags = 0xC;
    // The flags are now those of kPcm, so the sample size alone causes the refusal: 24 bits has no
    // protocol here.
    description.mBitsPerChannel = 24;
    EXPECT_FALSE(CoreAudio::TryGetMediaProtocolFromAudioStreamBasicDescription(description, &protocol));
    // The message prints the flags in decimal, 0xC as 12. The earlier refusal had flags 4 and does
    // not match this text, hence exactly one.
    EXPECT_EQ(expected.CountContaining("Format with format flags [12] is not recognized"), 1u);
    description.mFormatFlags = 0xD;  // float and signed
    description.mBitsPerChannel = 32;
    // With both type bits set, float wins over signed integer, provided the size is 32 bits.
    EXPECT_TRUE(CoreAudio::TryGetMediaProtocolFromAudioStreamBasicDescription(description, &protocol));
    EXPECT_EQ(protocol, MediaProtocol::kPcmFloat);
}

// In the two-port rows the preferred port stands second, so simply taking the first input would
// fail. The last row shows that an unknown port type is still chosen when nothing else is there.
TEST_F(CoreAudioTest, PrefersMicrophoneKindsInOrderAndListsInputsOnly) {
    struct Case {
        std::vector<std::shared_ptr<AudioSessionPort>> ports;
        std::string chosen;
    };
    tavrin::test::ExpectedDebugAssertions expected;  // the unknown port type
    for (const auto& c : std::vector<Case>{
             {{Port("built-in", AudioSession::kPortBuiltInMic), Port("headset", AudioSession::kPortHeadsetMic)},
              "headset"},
             {{Port("usb", AudioSession::kPortUsbAudio), Port("line", AudioSession::kPortLineIn)}, "line"},
             {{Port("odd", "SomethingNew")}, "odd"}}) {
        SCOPED_TRACE(c.chosen);
        AudioSession::SharedInstance().SetAvailableInputs(c.ports);
        std::shared_ptr<CoreAudioDevice> selected;
        // With no facing mode, location or pattern requested, only the port type decides.
        EXPECT_EQ(CoreAudio::SelectMicrophone(boost::none, boost::none, boost::none, logger, &selected),
                  MediaStatus::OK);
        ASSERT_NE(selected, nullptr);
        EXPECT_EQ(selected->UniqueId, c.chosen);
        // Selecting is more than a lookup: it also makes the port the session's preferred input.
        EXPECT_EQ(AudioSession::SharedInstance().GetPreferredInput()->uid, c.chosen);
    }
    AudioSession::SharedInstance().SetAvailableInputs(
        {Port("speaker", AudioSession::kPortBuiltInSpeaker), Port("usb", AudioSession::kPortUsbAudio)});
    // A USB port counts as InputOutput and still answers a query for Input, whereas the built-in
    // speaker is left out.
    const auto inputs = CoreAudio::EnumerateDevices(CoreAudioDeviceType::Input);
    ASSERT_EQ(inputs.size(), 1u);
    EXPECT_EQ(inputs[0]->DeviceCharacteristic, CoreAudioDeviceCharacteristic::USBAudio);
    EXPECT_EQ(inputs[0]->DeviceType, CoreAudioDeviceType::InputOutput);
    AudioSession::SharedInstance().SetAvailableInputs({});
    std::shared_ptr<CoreAudioDevice> none;
    EXPECT_EQ(CoreAudio::SelectMicrophone(boost::none, boost::none, boost::none, logger, &none),
              MediaStatus::DeviceNotFound);
    EXPECT_EQ(none, nullptr);
}

TEST_F(CoreAudioTest, ScoresDataSourcesByOrientationLocationAndPattern) {
    using pipeline::SourceDeviceFacingMode;
    using pipeline::SourceDeviceLocation;
    // The sources meet the request in steps: bottom matches nothing, front-lower only the
    // orientation, front-upper orientation, location and pattern. By the totals noted below,
    // orientation is worth 10, and location and pattern together add 8.
    auto bottom = Source("bottom", AudioSession::kOrientationBottom, AudioSession::kLocationLower, {});
    auto frontLower = Source("front-lower", AudioSession::kOrientationFront, AudioSession::kLocationLower, {});
    auto frontUpper = Source("front-upper", AudioSession::kOrientationFront, AudioSession::kLocationUpper,
                             {AudioSession::kPolarPatternCardioid});
    auto port = Port("built-in", AudioSession::kPortBuiltInMic, {bottom, frontLower, frontUpper});
    AudioSession::SharedInstance().SetAvailableInputs({port});
    std::shared_ptr<CoreAudioDevice> selected;
    ASSERT_EQ(CoreAudio::SelectMicrophone(SourceDeviceFacingMode::kUserFacing, SourceDeviceLocation::kUpper,
                                          PolarPattern::kCardioid, logger, &selected),
              MediaStatus::OK);
    EXPECT_EQ(port->preferredDataSource, frontUpper);  // 18 beats 10 and 0
    EXPECT_EQ(frontUpper->preferredPolarPattern, AudioSession::kPolarPatternCardioid);
    // The session refusing the data source: busy, and the device stays unselected.
    AudioSession::SharedInstance().InjectFailure("setPreferredDataSource:error:");
    std::shared_ptr<CoreAudioDevice> refused;
    EXPECT_EQ(CoreAudio::SelectMicrophone(boost::none, boost::none, boost::none, logger, &refused),
              MediaStatus::DeviceBusy);
    EXPECT_EQ(refused, nullptr);
}

TEST_F(CoreAudioTest, SelectsAnExplicitDeviceByItsId) {
    AudioSession::SharedInstance().SetAvailableInputs(
        {Port("built-in", AudioSession::kPortBuiltInMic), Port("usb", AudioSession::kPortUsbAudio, {}, true)});
    std::shared_ptr<CoreAudioDevice> selected;
    // The info's name "USB" differs from the port's "usb name", so only the id can produce the
    // match.
    const auto usb = std::make_shared<SourceDeviceInfo>("USB", pipeline::MediaType::kAudio, "usb",
                                                        pipeline::SourceDeviceType::kPhysical);
    ASSERT_EQ(CoreAudio::SelectMicrophone(usb, logger, &selected), MediaStatus::OK);
    EXPECT_EQ(selected->UniqueId, "usb");
    EXPECT_TRUE(selected->HasVoiceCallProcessing);
    const auto gone = std::make_shared<SourceDeviceInfo>("Gone", pipeline::MediaType::kAudio, "gone",
                                                         pipeline::SourceDeviceType::kPhysical);
    // Cleared so that the empty list below proves the failed lookup left the session alone, with
    // no preferred input set on the way.
    AudioSession::SharedInstance().ClearCalls();
    EXPECT_EQ(CoreAudio::SelectMicrophone(gone, logger, &selected), MediaStatus::DeviceNotFound);
    EXPECT_TRUE(AudioSession::SharedInstance().GetCalls().empty());
    // Before 10.0 the port is not asked about voice processing.
    AudioSession::SharedInstance().SetSystemVersion("9.3");
    // Index 1 is the "usb" port, built with voice processing on, so false can come only from the
    // system version.
    EXPECT_FALSE(CoreAudio::EnumerateDevices(CoreAudioDeviceType::Input)[1]->HasVoiceCallProcessing);
}

TEST_F(CoreAudioTest, TheEnumeratorReportsTheMicrophonesAsPhysicalAudioDevices) {
    AudioSession::SharedInstance().SetAvailableInputs(
        {Port("built-in", AudioSession::kPortBuiltInMic), Port("speaker", AudioSession::kPortBuiltInSpeaker)});
    const CoreAudioCaptureDeviceEnumerator enumerator;
    // Asked while a microphone is available, so the empty answer is due to the media type.
    EXPECT_TRUE(enumerator.EnumerateSourceDevices(pipeline::MediaType::kVideo).empty());
    const auto devices = enumerator.EnumerateSourceDevices(pipeline::MediaType::kAudio);
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0]->GetId(), "built-in");
    EXPECT_EQ(devices[0]->GetName(), "built-in name");
    EXPECT_EQ(devices[0]->GetDeviceType(), pipeline::SourceDeviceType::kPhysical);
    EXPECT_EQ(devices[0]->GetMediaType(), pipeline::MediaType::kAudio);
}

}  // namespace
}  // namespace test
}  // namespace apple
}  // namespace audio
}  // namespace media
}  // namespace tavrin
