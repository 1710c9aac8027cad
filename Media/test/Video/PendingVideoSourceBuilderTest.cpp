/*
 * Gives two video source builders the same display dimensions and source device, asks each for a
 * media source and checks the reason it gives for refusing.
 */
#include "Media/MpegTs/MpegTsSocketVideoSourceBuilder.h"
#include "Media/SourceDeviceInfo.h"
#include "Media/Video/DeckLinkVideoSourceBuilder.h"

#include "MediaTest/RecordingSourceBuilders.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tavrin {
namespace media {
namespace video {
namespace {

// A build these builders cannot make is refused, never faked.
TEST(PendingVideoSourceBuilderTest, EveryBuilderTakesItsSettingsAndRefusesToBuildByName) {
    struct Case {
        std::shared_ptr<IVideoSourceBuilder> builder;
        std::string name;
        std::string refusal;
    };
    // The builders get null for every collaborator, so the refusal has to come before any of them
    // is needed.
    const Case cases[] = {
        {std::make_shared<DeckLinkVideoSourceBuilder>(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                      nullptr, nullptr, nullptr),
         "DeckLinkVideoSourceBuilder", "DeckLinkVideoSourceBuilder cannot build media sources yet"},
        // Builds once given the identifier of its stream.
        {std::make_shared<mpegts::MpegTsSocketVideoSourceBuilder>(nullptr, nullptr), "MpegTsSocketVideoSourceBuilder",
         "outputPayloadIdentifier_ should be set"},
    };
    for (const auto& c : cases) {
        const auto& builder = c.builder;
        // Both settings must be accepted without a failure of their own; only the build call runs
        // inside FailureOf.
        builder->WithDisplayDimensions({1280, 720});
        builder->WithSourceDevice(
            std::make_shared<const SourceDeviceInfo>("device", pipeline::MediaType::kVideo, "own"));
        // The failure text has a prefix before the reason, so only its end is compared, from the
        // colon on.
        EXPECT_THAT(tavrin::test::FailureOf([&] { builder->BuildMediaSource(); }),
                    ::testing::EndsWith(": " + c.refusal))
            << c.name;
    }
}

}  // namespace
}  // namespace video
}  // namespace media
}  // namespace tavrin
