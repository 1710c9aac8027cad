/*
 * Checks how per-track quality values are merged into one. A table of track lists is fed to a
 * fresh builder per case, and the built result is compared with the expected pair of status and
 * reason. A second test streams a value to text and compares the output. Status follows the kind
 * of the tracks that carry data, while the reason is the largest seen over the tracks, even one
 * without data.
 */
#include "Sdk/Api/Kovra/DataQualityInfoBuilderFactory.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using tavrin::kovra::DataQualityReason;
using tavrin::kovra::DataQualityStatus;
using tavrin::protocol::sdp::SdpMediaValueType;
using tavrin::sdk::api::kovra::DataQualityInfo;
using tavrin::sdk::api::kovra::DataQualityInfoBuilderFactory;

// Video or application data gives All by itself, audio or text data gives AudioOnly, and no data
// at all gives NoData. Example: audio NoData with video All still gives All, since audio is not
// required for it.
TEST(DataQualityInfoBuilderTest, CombinesTracksByMediaKindAndTheLargestReason) {
    struct Track {
        SdpMediaValueType kind;
        DataQualityStatus status;
        DataQualityReason reason;
    };
    struct Case {
        std::vector<Track> tracks;
        DataQualityInfo combined;
    };
    // The last case adds PublisherLimited before UploadLimited and expects PublisherLimited, so
    // the reason is chosen by rank and not by which track came last.
    const Case cases[] = {
        {{}, {DataQualityStatus::NoData, DataQualityReason::None}},
        {{{SdpMediaValueType::kAudio, DataQualityStatus::All, DataQualityReason::None},
          {SdpMediaValueType::kVideo, DataQualityStatus::NoData, DataQualityReason::NetworkLimited}},
         {DataQualityStatus::AudioOnly, DataQualityReason::NetworkLimited}},
        {{{SdpMediaValueType::kAudio, DataQualityStatus::NoData, DataQualityReason::None},
          {SdpMediaValueType::kVideo, DataQualityStatus::All, DataQualityReason::UploadLimited}},
         {DataQualityStatus::All, DataQualityReason::UploadLimited}},
        {{{SdpMediaValueType::kAudio, DataQualityStatus::NoData, DataQualityReason::DownloadLimited}},
         {DataQualityStatus::NoData, DataQualityReason::DownloadLimited}},
        {{{SdpMediaValueType::kApplication, DataQualityStatus::All, DataQualityReason::None}},
         {DataQualityStatus::All, DataQualityReason::None}},
        {{{SdpMediaValueType::kText, DataQualityStatus::All, DataQualityReason::None}},
         {DataQualityStatus::AudioOnly, DataQualityReason::None}},
        {{{SdpMediaValueType::kAudio, DataQualityStatus::NoData, DataQualityReason::None},
          {SdpMediaValueType::kAudio, DataQualityStatus::All, DataQualityReason::None}},
         {DataQualityStatus::AudioOnly, DataQualityReason::None}},
        {{{SdpMediaValueType::kVideo, DataQualityStatus::All, DataQualityReason::PublisherLimited},
          {SdpMediaValueType::kAudio, DataQualityStatus::All, DataQualityReason::UploadLimited}},
         {DataQualityStatus::All, DataQualityReason::PublisherLimited}},
    };
    for (const auto& testCase : cases) {
        // Tracks accumulate in a builder, so sharing one between cases would carry earlier tracks
        // over.
        const auto builder = DataQualityInfoBuilderFactory().CreateDataQualityInfoBuilder();
        for (const auto& track : testCase.tracks) {
            builder->AddMediaTypeAndDataQualityInfo(track.kind, DataQualityInfo{track.status, track.reason});
        }
        EXPECT_EQ(builder->BuildDataQualityInfo(), testCase.combined);
        EXPECT_EQ(builder->BuildDataQualityInfo(), testCase.combined) << "building leaves the builder unchanged";
    }
}

TEST(DataQualityInfoBuilderTest, InfosPrintTheirNames) {
    std::ostringstream printed;
    // The value 9 has no name in either enum. Both casts print nothing, which is why the expected
    // text ends right after the bar.
    printed << DataQualityInfo{DataQualityStatus::AudioOnly, DataQualityReason::NetworkLimited} << "|"
            << static_cast<DataQualityStatus>(9) << static_cast<DataQualityReason>(9);
    EXPECT_EQ(printed.str(), "DataQualityInfo[Status=AudioOnly, Reason=NetworkLimited]|");
}

}  // namespace
