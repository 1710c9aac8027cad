// The transcoder manager over the real transcoder factory and stream manager: identifiers, the table
// of records, initialisation that registers the output, and failed conversions.
#include "Media/Stream/Transcoder/Manager.h"

#include "CommonTest/ExpectedDebugAssertions.h"
#include "TranscoderTestMedia.h"
#include "Webrtc/IStreamOrigin.h"
#include "Webrtc/StreamManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace stream {
namespace transcoder {
namespace {

// The fixture is built anew for each test, so its manager issues identifiers from 1 again and the
// tests can rely on exact numbers.
class ManagerTest : public test::TranscoderTest {
protected:
    // Each call makes a new object, so comparing pointers tells which call's options a record
    // holds.
    static std::shared_ptr<Options> OpusOptions() {
        AudioOptions audio;
        audio.outputMediaProtocol = pipeline::MediaProtocol::kOpus;
        return std::make_shared<Options>(audio);
    }
    // The lookup by stream ID must give back the very same object; another stream under the same
    // ID would not count.
    bool Registered(const std::shared_ptr<webrtc::IStreamOrigin>& output) const {
        std::shared_ptr<webrtc::IStreamOrigin> found;
        return services_.streams.streamManager->TryGetStream(output->GetStreamId(), &found) && found == output;
    }

    // The base class's services are constructed before this member, which takes its collaborators
    // from them.
    Manager manager_{services_.streams.streamManager, services_.transcoders};
};

TEST_F(ManagerTest, IdentifiersCountFromOneAndAreNotIssuedAgain) {
    EXPECT_EQ(manager_.CreateTranscoder(), Identifier(1));
    EXPECT_EQ(manager_.CreateTranscoder(), Identifier(2));
    EXPECT_EQ(manager_.CreateTranscoder(), Identifier(3));
    EXPECT_TRUE(manager_.TryDeleteTranscoder(Identifier(2)));
    EXPECT_FALSE(manager_.TryDeleteTranscoder(Identifier(2)));
    // The next number is 4 although 2 has been freed, so a stale identifier cannot come to name a
    // newer transcoder.
    EXPECT_EQ(manager_.CreateTranscoder(), Identifier(4));

    // It starts out holding a record, so that a failed lookup that cleared or replaced it would
    // show up in the comparison with the copy.
    boost::optional<std::shared_ptr<IManager::Data>> data = std::make_shared<IManager::Data>();
    const auto untouched = data;
    EXPECT_FALSE(manager_.TryGetTranscoder(Identifier(2), &data));
    EXPECT_EQ(data, untouched);
    // The return value says whether the identifier is known, the optional whether it has been
    // initialised. A successful lookup therefore empties the record put in above.
    EXPECT_TRUE(manager_.TryGetTranscoder(Identifier(3), &data));
    EXPECT_FALSE(data) << "created, not initialised";
}

TEST_F(ManagerTest, InitialisingConvertsRegistersAndKeepsTheRecordOnce) {
    const auto identifier = manager_.CreateTranscoder();
    const auto input = Input(webrtc::test::StreamTestServices::AudioSection(1234));
    const auto options = OpusOptions();
    ASSERT_TRUE(manager_.TryInitializeTranscoder(identifier, input, options));

    boost::optional<std::shared_ptr<IManager::Data>> data;
    ASSERT_TRUE(manager_.TryGetTranscoder(identifier, &data));
    ASSERT_TRUE(data && *data);
    EXPECT_EQ((*data)->inputOrigin, input);
    EXPECT_EQ((*data)->options, options);
    ASSERT_NE((*data)->outputOrigin, nullptr);
    EXPECT_NE((*data)->outputOrigin, input);
    EXPECT_TRUE(Registered((*data)->outputOrigin));

    // A second initialisation leaves the first.
    const auto first = *data;
    // The second attempt brings a different input and new options, so an overwritten record would
    // not compare equal to the first.
    EXPECT_FALSE(manager_.TryInitializeTranscoder(identifier, Input(webrtc::test::StreamTestServices::AudioSection(9)),
                                                  OpusOptions()));
    ASSERT_TRUE(manager_.TryGetTranscoder(identifier, &data));
    EXPECT_EQ(*data, first);

    // Deleting lets go of the record; the output stays registered while it lives.
    data.reset();
    EXPECT_TRUE(manager_.TryDeleteTranscoder(identifier));
    // The optional was reset and the manager's entry deleted, which leaves the local pointer as
    // the sole owner. Without the reset above the count would be 2.
    EXPECT_EQ(first.use_count(), 1);
    EXPECT_TRUE(Registered(first->outputOrigin));
}

TEST_F(ManagerTest, UnknownIdentifiersAndFailedConversionsInitialiseNothing) {
    const auto input = Input(webrtc::test::StreamTestServices::AudioSection(1234));
    // Nothing has been created in this test yet, so 7 was never issued; the next case uses a
    // number that was issued and then deleted.
    EXPECT_FALSE(manager_.TryInitializeTranscoder(Identifier(7), input, OpusOptions()));
    const auto deleted = manager_.CreateTranscoder();
    manager_.TryDeleteTranscoder(deleted);
    EXPECT_FALSE(manager_.TryInitializeTranscoder(deleted, input, OpusOptions()));

    const auto identifier = manager_.CreateTranscoder();
    AudioOptions vorbis;
    vorbis.outputMediaProtocol = pipeline::MediaProtocol::kVorbis;
    {
        // The block limits the expected warnings to the failing call; the successful conversion at
        // the end runs outside it.
        tavrin::test::ExpectedDebugAssertions warnings;
        EXPECT_FALSE(manager_.TryInitializeTranscoder(identifier, input, std::make_shared<Options>(vorbis)));
        EXPECT_EQ(warnings.Count(), 1u);
        // The deleted transcoder took number 1, so the message names transcoder [2] here.
        EXPECT_EQ(warnings.CountContaining("Failed to initialize transcoder [" + std::to_string(identifier.GetValue()) +
                                           "] with exception ["),
                  1u);
        // The first closing bracket ends the protocol name, the second the exception text that the
        // manager wraps.
        EXPECT_EQ(warnings.CountContaining("Unsupported outputMediaProtocol: [vorbis]]"), 1u);
    }
    boost::optional<std::shared_ptr<IManager::Data>> data;
    // The failure leaves the identifier in the table without a record, which is the state it had
    // after creation.
    ASSERT_TRUE(manager_.TryGetTranscoder(identifier, &data));
    EXPECT_FALSE(data);
    // The identifier can be initialised again.
    EXPECT_TRUE(manager_.TryInitializeTranscoder(identifier, input, OpusOptions()));
}

}  // namespace
}  // namespace transcoder
}  // namespace stream
}  // namespace media
}  // namespace tavrin
