/*
 * Checks the enum converters between the public Tavrin types and the core types from one table of
 * cases. A case reduces a converter to two functions on plain 64-bit numbers, so the same loops
 * can run over enums that share no type. Known numbers have to pass through unchanged in both
 * directions. Numbers outside the list have to raise a TavrinException with an expected text, and
 * a shared helper makes sure that the same text was logged once. One flag in the case picks the
 * log level and message form to expect, and a last test pins holes in the two status enums.
 */
#include "Sdk/Facade/TavrinAspectRatioModeConverter.h"
#include "Sdk/Facade/TavrinAudioChannelLayoutConverter.h"
#include "Sdk/Facade/TavrinAudioEchoCancelationModeConverter.h"
#include "Sdk/Facade/TavrinAutoFocusModeConverter.h"
#include "Sdk/Facade/TavrinDataQualityReasonConverter.h"
#include "Sdk/Facade/TavrinDataQualityStatusConverter.h"
#include "Sdk/Facade/TavrinDeviceCapabilityConverter.h"
#include "Sdk/Facade/TavrinFacingModeConverter.h"
#include "Sdk/Facade/TavrinFlashModeConverter.h"
#include "Sdk/Facade/TavrinHardwareAcceleratedDecodingModeConverter.h"
#include "Sdk/Facade/TavrinLocationConverter.h"
#include "Sdk/Facade/TavrinMediaFormatConverter.h"
#include "Sdk/Facade/TavrinMediaTypeConverter.h"
#include "Sdk/Facade/TavrinMemberRoleConverter.h"
#include "Sdk/Facade/TavrinMemberStateConverter.h"
#include "Sdk/Facade/TavrinPolarPatternConverter.h"
#include "Sdk/Facade/TavrinRendererStartStatusConverter.h"
#include "Sdk/Facade/TavrinRequestStatusConverter.h"
#include "Sdk/Facade/TavrinRoomTypeConverter.h"
#include "Sdk/Facade/TavrinSeekOriginConverter.h"
#include "Sdk/Facade/TavrinSourceDeviceTypeConverter.h"
#include "Sdk/Facade/TavrinStreamEndedReasonConverter.h"
#include "Sdk/Facade/TavrinStreamEndedStateConverter.h"
#include "Sdk/Facade/TavrinStreamSelectionStrategyConverter.h"
#include "Sdk/Facade/TavrinStreamTypeConverter.h"
#include "Sdk/Facade/TavrinTrackStateConverter.h"
#include "Sdk/Facade/TavrinVideoRenderDeviceTypeConverter.h"
#include "Sdk/Facade/TavrinVideoSourceRotationModeConverter.h"

#include "CommonTest/CapturingLogSink.h"

#include "Common/Logging/LogLevel.h"
#include "Common/System/TavrinException.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tavrin {
namespace facade {
namespace {

using ConverterConvert = std::function<int64_t(int64_t)>;

// One row of the table. The macro fills the fields by position, so their order here and the order
// in the macro have to change together.
struct ConverterCase {
    const char* name;
    // Must not be empty, because the tests take its front and back. Order and gaps do not matter
    // to the lookup, which is a linear search: the two status enums list 200, 400 and so on, the
    // others run from 0 without holes.
    std::vector<int64_t> known;
    ConverterConvert fromObjC;
    // Narrows to 32 bits before the cast, so 4294967496 (2^32 + 200) would reach the converter as
    // 200. Numbers wider than 32 bits are therefore meaningful only for fromObjC.
    ConverterConvert fromCpp;
    // Selects two expectations at once. True means the failure is logged at Error and the
    // core-side message has empty brackets; false means Warn and the number between the brackets.
    // The public-side message carries the number either way, and StreamEndedReason has a core-side
    // text of its own.
    bool streamForm;
    const char* objcMessagePrefix;
    const char* cppMessagePrefix;
};

// Both directions of one converter, on plain numbers: the Obj-C side takes any 64-bit number, the core
// side any 32-bit one.
#define FACADE_CONVERTER_CASE(Name, Core, stream, cppName, ...)                                          \
    ConverterCase {                                                                                      \
#Name, {__VA_ARGS__},                                                                                  \
            [](int64_t value) {                                                                                \
                return static_cast<int64_t>(Tavrin##Name##Converter::fromObjCEnum(static_cast<Tavrin##Name>(value))); \
            },                                                                                                 \
            [](int64_t value) {                                                                                \
                return static_cast<int64_t>(                                                                   \
                    Tavrin##Name##Converter::fromCppEnum(static_cast<Core>(static_cast<int32_t>(value))));     \
            },                                                                                                 \
            stream, "Unable to convert Obj-C Tavrin" #Name " [", "Unable to convert C++ " cppName " [" \
    }

const std::vector<ConverterCase>& ConverterAllCases() {
    // Built once and kept for the whole run, which is what lets StatusGapsAreUnknown hold pointers
    // to elements after its loop. Returning a fresh vector would leave those pointers dangling.
    static const std::vector<ConverterCase> cases = {
        FACADE_CONVERTER_CASE(DataQualityReason, tavrin::kovra::DataQualityReason, false, "DataQualityReason", 0, 1, 2,
                              3, 4),
        FACADE_CONVERTER_CASE(DataQualityStatus, tavrin::kovra::DataQualityStatus, false, "DataQualityStatus", 0, 1, 2),
        FACADE_CONVERTER_CASE(MemberRole, tavrin::room::MemberRole, false, "MemberRole", 0, 1, 2, 3),
        FACADE_CONVERTER_CASE(MemberState, tavrin::room::MemberState, false, "MemberState", 0, 1, 2, 3, 4),
        FACADE_CONVERTER_CASE(RendererStartStatus, tavrin::kovra::RendererStartStatus, false, "RendererStartStatus",
                              200, 400, 410, 500, 504),
        FACADE_CONVERTER_CASE(RequestStatus, tavrin::common::RequestStatus, false, "RequestStatus", 200, 299, 400, 401,
                              409, 410, 412, 417, 429, 499, 500, 503, 504, 599),
        FACADE_CONVERTER_CASE(RoomType, tavrin::room::RoomType, false, "RoomType", 0, 1, 2, 3, 4),
        FACADE_CONVERTER_CASE(SeekOrigin, tavrin::kovra::SeekOrigin, true, "SeekOrigin", 0, 1, 2),
        FACADE_CONVERTER_CASE(StreamEndedReason, tavrin::kovra::StreamEndedReason, true, "StreamEndedReason", 0, 1, 2,
                              3, 4, 5, 6, 7, 8),
        FACADE_CONVERTER_CASE(StreamEndedState, tavrin::kovra::StreamEndedState, true, "StreamEndedState", 0, 1, 2),
        FACADE_CONVERTER_CASE(StreamSelectionStrategy, tavrin::express::StreamSelectionStrategy, true,
                              "StreamSelectionStrategy", 0, 1),
        FACADE_CONVERTER_CASE(StreamType, tavrin::room::StreamType, false, "StreamType", 0, 1, 2),
        FACADE_CONVERTER_CASE(TrackState, tavrin::room::TrackState, false, "TrackState", 0, 1, 2),
        FACADE_CONVERTER_CASE(AspectRatioMode, tavrin::kovra::AspectRatioMode, true, "AspectRatioMode", 0, 1, 2),
        FACADE_CONVERTER_CASE(AudioChannelLayout, tavrin::kovra::AudioChannelLayout, true, "AudioChannelLayout", 0, 1),
        FACADE_CONVERTER_CASE(AudioEchoCancelationMode, tavrin::kovra::AudioEchoCancelationMode, false,
                              "AudioEchoCancelationMode", 0, 1, 2),
        FACADE_CONVERTER_CASE(AutoFocusMode, tavrin::kovra::AutoFocusMode, true, "AutoFocusMode", 0, 1, 2, 3),
        FACADE_CONVERTER_CASE(DeviceCapability, tavrin::kovra::DeviceCapability, true, "DeviceCapability", 0, 1, 2, 3,
                              4, 5, 6, 7, 8, 9, 10, 11),
        FACADE_CONVERTER_CASE(FacingMode, tavrin::kovra::FacingMode, false, "FacingMode", 0, 1, 2, 3),
        FACADE_CONVERTER_CASE(FlashMode, tavrin::kovra::FlashMode, false, "FlashMode", 0, 1, 2),
        FACADE_CONVERTER_CASE(HardwareAcceleratedDecodingMode, tavrin::kovra::HardwareAcceleratedDecodingMode, true,
                              "HardwareAcceleratedDecodingMode", 0, 1, 2),
        FACADE_CONVERTER_CASE(Location, tavrin::kovra::Location, false, "Location", 0, 1, 2),
        FACADE_CONVERTER_CASE(MediaFormat, tavrin::kovra::MediaFormat, true, "MediaFormat", 0, 1, 2),
        FACADE_CONVERTER_CASE(MediaType, tavrin::kovra::MediaType, false, "MediaType", 0, 1),
        FACADE_CONVERTER_CASE(PolarPattern, tavrin::kovra::PolarPattern, false, "PolarPattern", 0, 1, 2, 3),
        FACADE_CONVERTER_CASE(SourceDeviceType, tavrin::kovra::SourceDeviceType, false, "SourceDeviceType", 0, 1, 2, 3,
                              4, 5, 6),
        FACADE_CONVERTER_CASE(VideoRenderDeviceType, tavrin::kovra::VideoRenderDeviceType, true,
                              "VideoRenderDeviceType", 0, 1),
        FACADE_CONVERTER_CASE(VideoSourceRotationMode, tavrin::kovra::VideoSourceRotationMode, false,
                              "VideoSourceRotationMode", 0, 1, 2),
    };
    return cases;
}

// Numbers next to the known ones that are not known themselves, and numbers whose low 32 bits are known.
std::vector<int64_t> ConverterUnknownNeighbours(const std::vector<int64_t>& known) {
    // These three fit in 32 bits, and so do the neighbours of the listed numbers, so the result
    // can be fed to either direction.
    std::vector<int64_t> candidates = {-1, INT32_MIN, INT32_MAX};
    for (const int64_t number : known) {
        candidates.push_back(number - 1);
        candidates.push_back(number + 1);
    }
    std::vector<int64_t> unknown;
    for (const int64_t candidate : candidates) {
        // Neighbours that are known themselves drop out. For known {0, 1, 2} the candidates -1, 1,
        // 0, 2, 1, 3 leave -1 and 3 beside the fixed three; -1 then appears twice, which only
        // repeats a check.
        if (std::find(known.begin(), known.end(), candidate) == known.end()) {
            unknown.push_back(candidate);
        }
    }
    return unknown;
}

bool ConverterEndsWith(const std::string& text, const std::string& tail) {
    // The length test has to come first: for a text shorter than the tail the unsigned subtraction
    // would wrap round and compare would throw std::out_of_range.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Runs a conversion expected to fail; gives the exception's text and checks that one record was written
// through the "Assert" logger at the level, with the same text.
std::string ConverterExpectFailure(const ConverterConvert& convert, int64_t value, logging::LogLevel level) {
    const test::CapturingLogSink log;
    std::string text;
    try {
        const int64_t converted = convert(value);
        // A conversion that returns is a failure, and the empty text returned next fails the
        // caller's own message checks too, while the loop can go on to the next number.
        ADD_FAILURE() << value << " converted to " << converted;
        return text;
    } catch (const system::TavrinException& exception) {
        text = exception.what();
    }
    std::vector<test::CapturingLogSink::Line> records;
    for (const auto& line : log.Lines()) {
        if (line.channel == "Assert") {
            records.push_back(line);
        }
    }
    EXPECT_EQ(records.size(), 1u) << value;
    // EXPECT_EQ does not stop the function, so front() needs this guard when nothing was logged.
    if (!records.empty()) {
        EXPECT_EQ(records.front().level, static_cast<int>(level)) << value;
        EXPECT_EQ(records.front().message, text) << value;
    }
    return text;
}

TEST(TavrinConverterTest, KnownNumbersKeepTheirNumberBothWays) {
    for (const ConverterCase& converter : ConverterAllCases()) {
        SCOPED_TRACE(converter.name);
        for (const int64_t number : converter.known) {
            EXPECT_EQ(converter.fromObjC(number), number);
            EXPECT_EQ(converter.fromCpp(number), number);
            EXPECT_EQ(converter.fromCpp(converter.fromObjC(number)), number);
        }
    }
}

TEST(TavrinConverterTest, UnknownPublicNumbersThrowWithTheNumber) {
    for (const ConverterCase& converter : ConverterAllCases()) {
        SCOPED_TRACE(converter.name);
        std::vector<int64_t> unknown = ConverterUnknownNeighbours(converter.known);
        // Only the low 32 bits would be a known number.
        unknown.push_back((int64_t{1} << 32) + converter.known.front());
        // For MediaType the two wide numbers are 4294967296 and 4294967297, whose low halves are 0
        // and 1. A converter that narrowed its input before the check would accept them.
        unknown.push_back((int64_t{1} << 32) + converter.known.back());
        for (const int64_t number : unknown) {
            const logging::LogLevel level = converter.streamForm ? logging::LogLevel::Error : logging::LogLevel::Warn;
            const std::string text = ConverterExpectFailure(converter.fromObjC, number, level);
            // MediaType with 2 must end in ": Unable to convert Obj-C TavrinMediaType [2]". Only
            // the end is compared, because the text also holds a source location.
            EXPECT_TRUE(
                ConverterEndsWith(text, ": " + std::string(converter.objcMessagePrefix) + std::to_string(number) + "]"))
                << text;
            // Stops at the colon after the file name, so edits that move the throwing line do not
            // break the test. The path does tie the test to the file name and folder of each
            // converter.
            EXPECT_NE(text.find("Sdk/src/Facade/Tavrin" + std::string(converter.name) + "Converter.cpp:"),
                      std::string::npos)
                << text;
        }
    }
}

TEST(TavrinConverterTest, UnknownCoreNumbersThrow) {
    for (const ConverterCase& converter : ConverterAllCases()) {
        SCOPED_TRACE(converter.name);
        // The wide numbers from the public-side test do not belong here: fromCpp would cut them
        // down to known ones and nothing would be thrown.
        for (const int64_t number : ConverterUnknownNeighbours(converter.known)) {
            // Wrapping one side in std::string compares the characters; two const char pointers
            // would compare addresses.
            if (converter.name == std::string("StreamEndedReason")) {
                // The core's reason printer refuses the number itself, before the converter's message is made.
                const std::string text = ConverterExpectFailure(converter.fromCpp, number, logging::LogLevel::Error);
                EXPECT_TRUE(ConverterEndsWith(text, ": Unknown stream ended reason [" + std::to_string(number) + "]"))
                    << text;
                continue;
            }
            const logging::LogLevel level = converter.streamForm ? logging::LogLevel::Error : logging::LogLevel::Warn;
            const std::string text = ConverterExpectFailure(converter.fromCpp, number, level);
            // The core's printers write nothing for a number they do not know.
            const std::string between = converter.streamForm ? "" : std::to_string(number);
            // SeekOrigin with 3 ends in "C++ SeekOrigin []", MediaType with 2 in "C++ MediaType
            // [2]".
            EXPECT_TRUE(ConverterEndsWith(text, ": " + std::string(converter.cppMessagePrefix) + between + "]"))
                << text;
        }
    }
}

TEST(TavrinConverterTest, StatusGapsAreUnknown) {
    const ConverterCase* requestStatus = nullptr;
    const ConverterCase* rendererStartStatus = nullptr;
    for (const ConverterCase& converter : ConverterAllCases()) {
        if (converter.name == std::string("RequestStatus")) {
            requestStatus = &converter;
        } else if (converter.name == std::string("RendererStartStatus")) {
            rendererStartStatus = &converter;
        }
    }
    // Stops the test here if a case was renamed or removed, before the pointers are dereferenced
    // below.
    ASSERT_NE(requestStatus, nullptr);
    ASSERT_NE(rendererStartStatus, nullptr);
    // 0 lies below the first known status, 300, 402 and 505 lie in holes between known ones, and
    // the last number has 200 in its low 32 bits. A converter that accepted a range such as 400 to
    // 499 would let 402 through.
    for (const int64_t number : {int64_t{0}, int64_t{300}, int64_t{402}, int64_t{505}, (int64_t{1} << 32) + 200}) {
        EXPECT_THROW(requestStatus->fromObjC(number), system::TavrinException) << number;
    }
    // The renderer's conflict is 410; 409 is the request status's.
    EXPECT_THROW(rendererStartStatus->fromObjC(409), system::TavrinException);
    EXPECT_THROW(rendererStartStatus->fromCpp(409), system::TavrinException);
    EXPECT_EQ(rendererStartStatus->fromObjC(410), 410);
}

}  // namespace
}  // namespace facade
}  // namespace tavrin
