/*
 * Checks how lists of source devices are put together and what each listed device reports. Fixed
 * and empty enumerators supply devices directly, a decorator appends a null device, and a
 * composite asks its enumerators in source type order and puts the type's name and a "#" before
 * each id. The builder gathers enumerators for such a composite, and the factory produces the
 * complete one for the platform. The tests therefore compare whole lists, where order matters as
 * much as content.
 */
#include "Common/System/TavrinException.h"
#include "Media/CaptureDeviceEnumeratorFactory.h"
#include "Media/CompositeSourceDeviceEnumerator.h"
#include "Media/CompositeSourceDeviceEnumeratorBuilder.h"
#include "Media/DeviceIdCompositionStrategy.h"
#include "Media/EmptySourceDeviceEnumerator.h"
#include "Media/FixedSourceDeviceEnumerator.h"
#include "Media/ISourceDeviceEnumerator.h"
#include "Media/NullCaptureDeviceEnumeratorDecorator.h"
#include "Media/SourceDeviceInfo.h"
#include "MediaTest/StandInMicrophones.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace tavrin {
namespace media {
namespace {

using pipeline::MediaType;
// (composite id, name) of each device, in enumeration order.
using Listing = std::vector<std::pair<std::string, std::string>>;

// Flattens an enumeration into pairs that can be compared in one expectation. It also checks each
// device's media type on the way, so a device listed under the wrong type fails even when its id
// and name are the expected ones.
Listing List(const ISourceDeviceEnumerator& enumerator, MediaType mediaType) {
    Listing listing;
    for (const auto& device : enumerator.EnumerateSourceDevices(mediaType)) {
        EXPECT_EQ(device->GetMediaType(), mediaType) << device->GetId();
        listing.emplace_back(device->GetId(), device->GetName());
    }
    return listing;
}

// The name comes first and the id last, the reverse of a Listing pair. Both are strings, so the
// compiler does not notice a swap.
std::shared_ptr<const ISourceDeviceInfo> Device(const std::string& name, MediaType mediaType, const std::string& id) {
    return std::make_shared<const SourceDeviceInfo>(name, mediaType, id);
}

TEST(CaptureDeviceEnumeratorFactoryTest, ListsDevicesInSourceTypeOrderWithSyntheticOnesOnlyWhenInUse) {
    struct Case {
        bool synthetic;
        MediaType mediaType;
        Listing expected;
    };
    // The flag adds exactly one row, placed between the null device and the MPEG-TS socket. The
    // last case shows that a media type other than audio and video stays empty even with the flag
    // set: no null device is added for it.
    const Case cases[] = {
        {false,
         MediaType::kVideo,
         {{"AvFoundation#frontCamera", "Front Camera"},
          {"AvFoundation#backCamera", "Back Camera"},
          {"Null#nullVideo", "Do not share video"},
          {"MpegTsSocket#mpegTsSocketVideo", "MPEG-TS Socket Video Source"},
          {"Uri#uriVideo", "Uri Video Source"}}},
        {true,
         MediaType::kVideo,
         {{"AvFoundation#frontCamera", "Front Camera"},
          {"AvFoundation#backCamera", "Back Camera"},
          {"Null#nullVideo", "Do not share video"},
          {"Synthetic#syntheticVideo", "Synthetic Video Source"},
          {"MpegTsSocket#mpegTsSocketVideo", "MPEG-TS Socket Video Source"},
          {"Uri#uriVideo", "Uri Video Source"}}},
        {false,
         MediaType::kAudio,
         {{"CoreAudio#Built-In Microphone", "iPhone Microphone"},
          {"Null#nullAudio", "Do not share audio"},
          {"MpegTsSocket#mpegTsSocketAudio", "MPEG-TS Socket Audio Source"},
          {"Uri#uriAudio", "Uri Audio Source"}}},
        {true,
         MediaType::kAudio,
         {{"CoreAudio#Built-In Microphone", "iPhone Microphone"},
          {"Null#nullAudio", "Do not share audio"},
          {"Synthetic#syntheticAudio", "Synthetic Audio Source"},
          {"MpegTsSocket#mpegTsSocketAudio", "MPEG-TS Socket Audio Source"},
          {"Uri#uriAudio", "Uri Audio Source"}}},
        {true, MediaType::kText, {}},
    };
    const auto strategy = std::make_shared<DeviceIdCompositionStrategy>();
    for (const auto& c : cases) {
        // The flag is fixed at construction, so each case needs a factory of its own; the id
        // strategy is shared between them.
        const CaptureDeviceEnumeratorFactory factory(strategy, c.synthetic);
        const auto enumerator = factory.CreateSourceDeviceEnumerator();
        EXPECT_EQ(List(*enumerator, c.mediaType), c.expected)
            << "synthetic " << c.synthetic << ", media type " << static_cast<int>(c.mediaType);
    }
}

TEST(CaptureDeviceEnumeratorFactoryTest, EnumeratesThePlatformAndVirtualSourceTypesButNoCaptureCards) {
    const CaptureDeviceEnumeratorFactory factory(std::make_shared<DeviceIdCompositionStrategy>(), true);
    // The factory hands out the general interface. The cast reaches GetEnumerators, and the
    // assertion below stops the test before a null pointer would be used.
    const auto enumerator =
        std::dynamic_pointer_cast<CompositeSourceDeviceEnumerator>(factory.CreateSourceDeviceEnumerator());
    ASSERT_TRUE(enumerator);
    std::vector<MediaSourceType> types;
    for (const auto& [type, inner] : enumerator->GetEnumerators()) {
        types.push_back(type);
    }
    // The comparison is exact: adding a source type to the factory, or changing the order of the
    // types, has to be matched here.
    EXPECT_EQ(types, (std::vector<MediaSourceType>{MediaSourceType::AvFoundation, MediaSourceType::CoreAudio,
                                                   MediaSourceType::Null, MediaSourceType::Synthetic,
                                                   MediaSourceType::MpegTsSocket, MediaSourceType::Uri}));
    // The platform enumerators serve one media type each.
    EXPECT_TRUE(enumerator->GetEnumerators()
                    .at(MediaSourceType::AvFoundation)
                    ->EnumerateSourceDevices(MediaType::kAudio)
                    .empty());
    // Together with the check above, this shows that a platform device cannot appear twice in a
    // composite listing through the other platform enumerator.
    EXPECT_TRUE(
        enumerator->GetEnumerators().at(MediaSourceType::CoreAudio)->EnumerateSourceDevices(MediaType::kVideo).empty());
}

// The stand-ins of the platform's devices carry what device selection and the microphone choice read,
// through the composite that renames them: the cameras their facing mode, the microphones the audio
// session's input ports (which the session lists afresh for every enumeration).
TEST(CaptureDeviceEnumeratorFactoryTest, ListsTwoCamerasWithTheirFacingModeAndTheSessionsMicrophones) {
    using pipeline::SourceDeviceFacingMode;
    using pipeline::SourceDeviceLocation;
    // One row of what a listed device must report. The id is the composed one, with the source
    // type in front.
    struct Expected {
        std::string id;
        std::string name;
        pipeline::SourceDeviceType deviceType;
        SourceDeviceFacingMode facingMode;
        SourceDeviceLocation location;
    };
    const CaptureDeviceEnumeratorFactory factory(std::make_shared<DeviceIdCompositionStrategy>(), true);
    const auto enumerator = factory.CreateSourceDeviceEnumerator();
    // Set up after the enumerator exists, so the two microphones can show up below only if the
    // ports are read at enumeration and not when the enumerator is created.
    const tavrin::media::test::StandInMicrophones microphones(
        {{"upperMicrophone", "Upper Microphone"}, {"lowerMicrophone", "Lower Microphone"}});
    // Rows are matched by position. Only the cameras have a facing mode; the microphones' location
    // stays kUnknown although their names say upper and lower, so it is not derived from the name.
    const std::vector<std::pair<MediaType, std::vector<Expected>>> cases = {
        {MediaType::kVideo,
         {{"AvFoundation#frontCamera", "Front Camera", pipeline::SourceDeviceType::kPhysical,
           SourceDeviceFacingMode::kUserFacing, SourceDeviceLocation::kUnknown},
          {"AvFoundation#backCamera", "Back Camera", pipeline::SourceDeviceType::kPhysical,
           SourceDeviceFacingMode::kEnvironmentFacing, SourceDeviceLocation::kUnknown},
          {"Null#nullVideo", "Do not share video", pipeline::SourceDeviceType::kNull,
           SourceDeviceFacingMode::kUndefined, SourceDeviceLocation::kUnknown},
          {"Synthetic#syntheticVideo", "Synthetic Video Source", pipeline::SourceDeviceType::kSynthetic,
           SourceDeviceFacingMode::kUndefined, SourceDeviceLocation::kUnknown},
          {"MpegTsSocket#mpegTsSocketVideo", "MPEG-TS Socket Video Source", pipeline::SourceDeviceType::kMpegTsSocket,
           SourceDeviceFacingMode::kUndefined, SourceDeviceLocation::kUnknown},
          {"Uri#uriVideo", "Uri Video Source", pipeline::SourceDeviceType::kUri, SourceDeviceFacingMode::kUndefined,
           SourceDeviceLocation::kUnknown}}},
        {MediaType::kAudio,
         {{"CoreAudio#upperMicrophone", "Upper Microphone", pipeline::SourceDeviceType::kPhysical,
           SourceDeviceFacingMode::kUndefined, SourceDeviceLocation::kUnknown},
          {"CoreAudio#lowerMicrophone", "Lower Microphone", pipeline::SourceDeviceType::kPhysical,
           SourceDeviceFacingMode::kUndefined, SourceDeviceLocation::kUnknown},
          {"Null#nullAudio", "Do not share audio", pipeline::SourceDeviceType::kNull,
           SourceDeviceFacingMode::kUndefined, SourceDeviceLocation::kUnknown},
          {"Synthetic#syntheticAudio", "Synthetic Audio Source", pipeline::SourceDeviceType::kSynthetic,
           SourceDeviceFacingMode::kUndefined, SourceDeviceLocation::kUnknown},
          {"MpegTsSocket#mpegTsSocketAudio", "MPEG-TS Socket Audio Source", pipeline::SourceDeviceType::kMpegTsSocket,
           SourceDeviceFacingMode::kUndefined, SourceDeviceLocation::kUnknown},
          {"Uri#uriAudio", "Uri Audio Source", pipeline::SourceDeviceType::kUri, SourceDeviceFacingMode::kUndefined,
           SourceDeviceLocation::kUnknown}}},
    };
    for (const auto& [mediaType, expected] : cases) {
        const auto devices = enumerator->EnumerateSourceDevices(mediaType);
        // Has to be fatal: the loop indexes both lists with the same i and would otherwise read
        // past the end of the shorter one.
        ASSERT_EQ(devices.size(), expected.size());
        for (size_t i = 0; i < devices.size(); ++i) {
            EXPECT_EQ(devices[i]->GetId(), expected[i].id);
            EXPECT_EQ(devices[i]->GetName(), expected[i].name);
            EXPECT_EQ(devices[i]->GetMediaType(), mediaType) << expected[i].id;
            EXPECT_EQ(devices[i]->GetDeviceType(), expected[i].deviceType) << expected[i].id;
            EXPECT_EQ(devices[i]->GetFacingMode(), expected[i].facingMode) << expected[i].id;
            EXPECT_EQ(devices[i]->GetLocation(), expected[i].location) << expected[i].id;
        }
    }
    // The first audio device is the upper microphone. The text is compared whole, so the order and
    // spelling of its fields are part of the expectation.
    std::ostringstream printed;
    printed << *enumerator->EnumerateSourceDevices(MediaType::kAudio).front();
    EXPECT_EQ(printed.str(),
              "SourceDeviceInfo[Name=Upper Microphone,Id=CoreAudio#upperMicrophone,Hash=4415641121526052306,"
              "MediaType=audio,DeviceType=physical,FacingMode=undefined,Location=kUnknown]");
}

// The hash is Boost 1.78's hash_combine(0, hash<std::string>(id)) with signed chars; the values are
// that definition's, worked out apart from this code.
TEST(SourceDeviceInfoTest, TheHashDependsOnTheIdAloneAndPrintsAsADecimal) {
    // The last row pins the sign of chars: the byte 0xc3 is 195 when unsigned but 195 - 256 = -61
    // when signed, and the hash must come from the negative value whatever the platform's plain
    // char is.
    const struct Case {
        std::string id;
        uint64_t hash;
    } cases[] = {
        {"", 3864292196ULL},
        {"abc", 10155890109715573187ULL},
        {"nullAudio", 13060411944394735943ULL},
        {"nullVideo", 8808706776706436340ULL},
        {"\xc3", 4380738728267865841ULL},  // a byte above 127 counts as negative
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const SourceDeviceInfo plain("a", MediaType::kAudio, c.id);
        // Differs from plain in every constructor argument except the id, so equal hashes show
        // that none of the others is mixed in.
        const SourceDeviceInfo other("b", MediaType::kVideo, c.id, pipeline::SourceDeviceType::kSynthetic,
                                     pipeline::SourceDeviceFacingMode::kUserFacing,
                                     pipeline::SourceDeviceLocation::kLower);
        // The expected values are unsigned, and some, such as 10155890109715573187, exceed the
        // largest signed 64-bit number, 9223372036854775807. The cast makes both sides the same
        // type before they are compared.
        EXPECT_EQ(static_cast<uint64_t>(plain.GetHash()), c.hash);
        EXPECT_EQ(other.GetHash(), plain.GetHash());
        EXPECT_EQ(static_cast<uint64_t>(SourceDeviceInfo::HashOfId(c.id)), c.hash);
    }

    // With nothing inside the decorator, the null device is the only entry, so front() is sure to
    // be it. The hash printed below is the one from the "nullAudio" row of the table.
    const NullCaptureDeviceEnumeratorDecorator decorator(std::make_shared<const EmptySourceDeviceEnumerator>());
    std::ostringstream printed;
    printed << *decorator.EnumerateSourceDevices(MediaType::kAudio).front();
    EXPECT_EQ(printed.str(),
              "SourceDeviceInfo[Name=Do not share audio,Id=nullAudio,Hash=13060411944394735943,MediaType=audio,"
              "DeviceType=null,FacingMode=undefined,Location=kUnknown]");
    std::ostringstream unknown;
    // Casts numbers into the three enumerations to see how unnamed values print. Only the device
    // type's text is compared; the commas around it in the search make sure the whole field
    // matches.
    unknown << SourceDeviceInfo("x", MediaType::kVideo, "x", static_cast<pipeline::SourceDeviceType>(9),
                                static_cast<pipeline::SourceDeviceFacingMode>(7),
                                static_cast<pipeline::SourceDeviceLocation>(5));
    EXPECT_NE(unknown.str().find(",DeviceType=[Unknown tavrin::pipeline::SourceDeviceType=9],"), std::string::npos)
        << unknown.str();
}

TEST(CompositeSourceDeviceEnumeratorTest, AsksByAscendingSourceTypeValueAndComposesEveryId) {
    const auto strategy = std::make_shared<const DeviceIdCompositionStrategy>();
    // Keyed by source type, so it holds one enumerator per type, and assigning to the same key
    // again would replace the earlier one.
    CompositeSourceDeviceEnumerator::Enumerators enumerators;
    // Inserted out of order: Uri (1003) before CoreAudio (4) before Sdl (1).
    enumerators[MediaSourceType::Uri] = std::make_shared<const FixedSourceDeviceEnumerator>(
        std::vector<std::shared_ptr<const ISourceDeviceInfo>>{Device("u", MediaType::kVideo, "rtmp://h/a#b")});
    // The camera sits between the two microphones, and "2" comes before "1". The audio listing
    // must drop the camera and keep the microphones in this order, which shows that devices within
    // a source type are not sorted.
    enumerators[MediaSourceType::CoreAudio] =
        std::make_shared<const FixedSourceDeviceEnumerator>(std::vector<std::shared_ptr<const ISourceDeviceInfo>>{
            Device("mic 2", MediaType::kAudio, "2"), Device("cam", MediaType::kVideo, "c"),
            Device("mic 1", MediaType::kAudio, "1")});
    // An enumerator without devices adds nothing and does not keep the later ones from being
    // asked.
    enumerators[MediaSourceType::Sdl] = std::make_shared<const EmptySourceDeviceEnumerator>();
    enumerators[MediaSourceType::AvFoundation] = std::make_shared<const FixedSourceDeviceEnumerator>(
        std::vector<std::shared_ptr<const ISourceDeviceInfo>>{Device("front", MediaType::kVideo, "")});
    const CompositeSourceDeviceEnumerator composite(strategy, std::move(enumerators));

    EXPECT_EQ(List(composite, MediaType::kVideo),
              (Listing{{"AvFoundation#", "front"}, {"CoreAudio#c", "cam"}, {"Uri#rtmp://h/a#b", "u"}}));
    EXPECT_EQ(List(composite, MediaType::kAudio), (Listing{{"CoreAudio#2", "mic 2"}, {"CoreAudio#1", "mic 1"}}));

    // A composed id splits back into the source type and the device's own id.
    for (const auto& device : composite.EnumerateSourceDevices(MediaType::kVideo)) {
        const auto type = strategy->SourceTypeFromCompositeId(device->GetId());
        // No Null enumerator was registered here, so a Null result would mean that the prefix was
        // not recognised.
        EXPECT_NE(type, MediaSourceType::Null) << device->GetId();
        EXPECT_EQ(strategy->ComposeDeviceId(type, strategy->DeviceIdFromCompositeId(device->GetId())), device->GetId());
    }
    // A composite of no enumerators is valid and lists nothing.
    EXPECT_TRUE(CompositeSourceDeviceEnumerator(strategy, {}).EnumerateSourceDevices(MediaType::kVideo).empty());
}

TEST(CompositeSourceDeviceEnumeratorBuilderTest, OneEnumeratorPerSourceTypeHandedOverInSourceTypeOrder) {
    const auto strategy = std::make_shared<const DeviceIdCompositionStrategy>();
    CompositeSourceDeviceEnumeratorBuilder builder(strategy);
    // Building before anything was registered gives an empty composite, and the builder can still
    // be filled afterwards.
    EXPECT_TRUE(builder.BuildEnumerator()->EnumerateSourceDevices(MediaType::kAudio).empty());

    // Kept in a variable so that the test can check further down that the composite holds this
    // very object.
    const auto uri = std::make_shared<const FixedSourceDeviceEnumerator>(
        std::vector<std::shared_ptr<const ISourceDeviceInfo>>{Device("u", MediaType::kAudio, "abc")});
    // Uri is registered before CoreAudio, yet CoreAudio is listed first below: the source type
    // decides the order, not the order of the calls.
    builder.WithEnumeratorForType(MediaSourceType::Uri, uri)
        .WithEnumeratorForType(
            MediaSourceType::CoreAudio,
            std::make_shared<const FixedSourceDeviceEnumerator>(
                std::vector<std::shared_ptr<const ISourceDeviceInfo>>{Device("mic", MediaType::kAudio, "1")}));
    // A try block instead of EXPECT_THROW, because the message has to name the source type. FAIL()
    // returns from the test if the second registration is accepted.
    try {
        builder.WithEnumeratorForType(MediaSourceType::Uri, std::make_shared<const EmptySourceDeviceEnumerator>());
        FAIL() << "a second enumerator for Uri";
    } catch (const system::TavrinException& exception) {
        EXPECT_NE(std::string(exception.what()).find("Attempted to specify several enumerators for source type [Uri]"),
                  std::string::npos)
            << exception.what();
    }
    // The rejected call has not spoilt the builder: both earlier registrations reach the
    // composite.
    const auto composite = builder.BuildEnumerator();
    EXPECT_EQ(List(*composite, MediaType::kAudio), (Listing{{"CoreAudio#1", "mic"}, {"Uri#abc", "u"}}));
    // Compares pointers, not contents, so an equal copy would fail too.
    EXPECT_EQ(composite->GetEnumerators().at(MediaSourceType::Uri), uri) << "the first one stays";
    // Building empties the builder. A caller who needs the same composite twice must keep the
    // first result, since a second build starts from nothing.
    EXPECT_TRUE(builder.BuildEnumerator()->GetEnumerators().empty()) << "handed over";
}

TEST(NullCaptureDeviceEnumeratorDecoratorTest, AddsOneNullDevicePerMediaTypeAfterTheInnerDevices) {
    const NullCaptureDeviceEnumeratorDecorator decorator(std::make_shared<const FixedSourceDeviceEnumerator>(
        std::vector<std::shared_ptr<const ISourceDeviceInfo>>{Device("inner", MediaType::kVideo, "i")}));

    // The null device comes last, so a caller that takes the first entry gets a real device
    // whenever there is one.
    EXPECT_EQ(List(decorator, MediaType::kVideo), (Listing{{"i", "inner"}, {"nullVideo", "Do not share video"}}));
    // The inner enumerator has video only, so for audio the null device stands alone.
    EXPECT_EQ(List(decorator, MediaType::kAudio), (Listing{{"nullAudio", "Do not share audio"}}));
    EXPECT_TRUE(decorator.EnumerateSourceDevices(MediaType::kApplication).empty());
    // Every enumeration lists the same null device.
    EXPECT_EQ(decorator.EnumerateSourceDevices(MediaType::kAudio).front(),
              decorator.EnumerateSourceDevices(MediaType::kAudio).front());
}

}  // namespace
}  // namespace media
}  // namespace tavrin
