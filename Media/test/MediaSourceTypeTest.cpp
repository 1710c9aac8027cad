/*
 * Checks the names media source types print and parse under, and the composite device ids that
 * join such a name to a device id with '#'. MediaSourceTypePrint goes through the stream operator,
 * and what it yields is fed back to the parser. The strategy tests first compose ids, then take a
 * table of ids apart by type, by device id and by raw text pair.
 */
#include "Media/DeviceIdCompositionStrategy.h"
#include "Media/MediaSourceType.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace tavrin {
namespace media {
namespace {

std::string MediaSourceTypePrint(MediaSourceType type) {
    std::ostringstream text;
    text << type;
    return text.str();
}

TEST(MediaSourceTypeTest, NamesReadBackAndOtherValuesPrintAsUnknown) {
    for (const auto type : {MediaSourceType::Sdl, MediaSourceType::AvFoundation, MediaSourceType::CoreAudio,
                            MediaSourceType::AndroidScreen, MediaSourceType::Null, MediaSourceType::Synthetic,
                            MediaSourceType::MpegTsSocket, MediaSourceType::Uri, MediaSourceType::DeckLink}) {
        // For Sdl the fallback equals the expected value, so this line alone would pass on a
        // failed parse; the EXPECT_TRUE below closes that gap.
        EXPECT_EQ(TryParseMediaSourceType(MediaSourceTypePrint(type)).value_or(MediaSourceType::Sdl), type)
            << MediaSourceTypePrint(type);
        EXPECT_TRUE(TryParseMediaSourceType(MediaSourceTypePrint(type))) << MediaSourceTypePrint(type);
    }
    EXPECT_EQ(MediaSourceTypePrint(MediaSourceType::MpegTsSocket), "MpegTsSocket");
    EXPECT_EQ(MediaSourceTypePrint(static_cast<MediaSourceType>(9)), "[Unknown tavrin::media::MediaSourceType=9]");
    // Parsing is case-sensitive: "Uri" is a name, "uri" is not.
    EXPECT_FALSE(TryParseMediaSourceType("uri"));
    EXPECT_FALSE(TryParseMediaSourceType(""));
}

TEST(DeviceIdCompositionStrategyTest, SplitsAtTheFirstSeparatorAndTakesAnythingElseAsNull) {
    const DeviceIdCompositionStrategy strategy;
    EXPECT_EQ(strategy.ComposeDeviceId(MediaSourceType::Uri, "rtmp://host/a#b"), "Uri#rtmp://host/a#b");

    // Composing does not refuse a value without a name. The id does not read back, though: the
    // table below has this same text come out as Null.
    EXPECT_EQ(strategy.ComposeDeviceId(static_cast<MediaSourceType>(42), "x"),
              "[Unknown tavrin::media::MediaSourceType=42]#x");

    struct Case {
        std::string compositeId;
        MediaSourceType type;
        std::string typeText;
        std::string deviceId;
    };
    const Case cases[] = {
        {"Uri#rtmp://host/a#b", MediaSourceType::Uri, "Uri", "rtmp://host/a#b"},
        {"Synthetic#syntheticVideo", MediaSourceType::Synthetic, "Synthetic", "syntheticVideo"},
        {"nullVideo", MediaSourceType::Null, "", "nullVideo"},
        {"#nullAudio", MediaSourceType::Null, "", "nullAudio"},
        {"Camera#front", MediaSourceType::Null, "Camera", "front"},
        {"uri#x", MediaSourceType::Null, "uri", "x"},
        {"CoreAudio#", MediaSourceType::CoreAudio, "CoreAudio", ""},
        {"[Unknown tavrin::media::MediaSourceType=42]#x", MediaSourceType::Null,
         "[Unknown tavrin::media::MediaSourceType=42]", "x"},
        {"", MediaSourceType::Null, "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(strategy.SourceTypeFromCompositeId(c.compositeId), c.type) << c.compositeId;
        EXPECT_EQ(strategy.DeviceIdFromCompositeId(c.compositeId), c.deviceId) << c.compositeId;
        // SplitId keeps the type text as written, which tells "Camera#front" from "nullVideo"
        // although both have type Null.
        EXPECT_EQ(DeviceIdCompositionStrategy::SplitId(c.compositeId), std::make_pair(c.typeText, c.deviceId))
            << c.compositeId;
    }
}

}  // namespace
}  // namespace media
}  // namespace tavrin
