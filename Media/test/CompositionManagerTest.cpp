/*
 * Checks how a composition manager numbers its creations and how it treats identifiers it does not
 * hold. Creation is made to fail on purpose, and the number is read from the exception text, since
 * no composition comes back. The lookups afterwards use the same manager and so depend on those
 * failed attempts having run first.
 */
#include "Media/CompositionManager.h"

#include "Common/System/TavrinException.h"
#include "Media/Video/CompositionFactory.h"

#include <gtest/gtest.h>

#include <string>

namespace tavrin {
namespace media {
namespace {

class HeldComposition final : public video::IComposition {
public:
    CompositionIdentifier GetId() const override { return CompositionIdentifier(0); }
    boost::optional<std::shared_ptr<webrtc::IStreamOrigin>> TryGetCompositionStream() const override {
        return boost::none;
    }
    std::shared_ptr<Options> GetOptions() const override { return nullptr; }
    const InputStreams& GetInputStreamsInfo() const override { return inputs_; }
    void AttachStreamToCompositionStream(const std::shared_ptr<webrtc::IStreamOrigin>&, uint32_t,
                                         const boost::optional<video::FrameInsertionInfo>&) override {}
    bool TryUpdateStreamOrderingIndex(const protocol::rtp::StreamIdentifier&, uint32_t) override { return false; }
    bool TryUpdateFrameInsertionInfo(const protocol::rtp::StreamIdentifier&,
                                     const video::FrameInsertionInfo&) override {
        return false;
    }
    void UpdateOptions(const std::shared_ptr<Options>&) override {}
    bool TryRemoveStreamFromComposition(const protocol::rtp::StreamIdentifier&) override { return false; }

private:
    InputStreams inputs_;
};

// Options of an unknown layout make the factory fail; each creation still takes its identifier.
TEST(CompositionManagerTest, EachCreationTakesTheNextIdentifierEvenWhenTheFactoryFails) {
    // The factory's services are all null; the loop needs it only to reject the layout.
    CompositionManager manager(std::make_shared<video::CompositionFactory>(
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    for (const std::string identifier : {"1", "2", "3"}) {
        try {
            video::IComposition::Options options;
            options.layoutType = static_cast<video::CompositionLayoutType>(3);
            manager.CreateComposition(options);
            // FAIL leaves the test at once, so the lookups below run only if each creation threw.
            FAIL() << "created";
        } catch (const system::TavrinException& exception) {
            EXPECT_NE(std::string(exception.what()).find("composition [" + identifier + "]"), std::string::npos)
                << exception.what();
        }
    }

    const std::shared_ptr<video::IComposition> before = std::make_shared<HeldComposition>();
    std::shared_ptr<video::IComposition> composition = before;
    // Identifiers 1 and 2 were used up by failed creations, and 4 was not handed out yet. Neither
    // kind can be found or deleted, so a failed creation leaves no entry behind.
    for (const uint32_t identifier : {1U, 2U, 4U}) {
        EXPECT_FALSE(manager.TryGetComposition(CompositionIdentifier(identifier), &composition));
        EXPECT_FALSE(manager.TryDeleteComposition(CompositionIdentifier(identifier)));
    }
    EXPECT_EQ(composition, before) << "an unknown identifier leaves the caller's pointer as it was";
}

}  // namespace
}  // namespace media
}  // namespace tavrin
