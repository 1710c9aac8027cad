#include "Media/CompositionManager.h"

#include "Common/System/TavrinException.h"
#include "Media/Video/CompositionFactory.h"

#include <gtest/gtest.h>

#include <string>

namespace tavrin {
namespace media {
namespace {

class HeldComposition final : public video::IComposition {};

// The composition factory builds no composition yet: every creation fails after taking its identifier.
TEST(CompositionManagerTest, EachCreationTakesTheNextIdentifierEvenWhenTheFactoryFails) {
    CompositionManager manager(std::make_shared<video::CompositionFactory>(
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    for (const std::string identifier : {"1", "2", "3"}) {
        try {
            manager.CreateComposition(video::IComposition::Options{});
            FAIL() << "created";
        } catch (const system::TavrinException& exception) {
            EXPECT_NE(std::string(exception.what()).find("composition [" + identifier + "]"), std::string::npos)
                << exception.what();
        }
    }

    const std::shared_ptr<video::IComposition> before = std::make_shared<HeldComposition>();
    std::shared_ptr<video::IComposition> composition = before;
    for (const uint32_t identifier : {1U, 2U, 4U}) {
        EXPECT_FALSE(manager.TryGetComposition(CompositionIdentifier(identifier), &composition));
        EXPECT_FALSE(manager.TryDeleteComposition(CompositionIdentifier(identifier)));
    }
    EXPECT_EQ(composition, before) << "an unknown identifier leaves the caller's pointer as it was";
}

}  // namespace
}  // namespace media
}  // namespace tavrin
