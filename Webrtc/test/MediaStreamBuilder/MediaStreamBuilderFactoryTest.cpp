/*
 * Checks that the factory makes a new builder of the expected concrete type on each call, and that
 * making a master/slave builder needs a factory owned by a shared_ptr. The collaborators are null
 * because the builders are only constructed and never asked to build.
 */
#include "Webrtc/Master/MasterSlaveMediaStreamBuilder.h"
#include "Webrtc/MediaStreamBuilderFactory.h"
#include "Webrtc/WebrtcMediaStreamBuilder.h"

#include <gtest/gtest.h>

#include <memory>

namespace tavrin {
namespace webrtc {
namespace test {
namespace {

std::shared_ptr<MediaStreamBuilderFactory> MakeFactory() {
    return std::make_shared<MediaStreamBuilderFactory>(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                       nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                       nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                       MediaStreamBuilderFactory::MasterSlaveCollaborators{});
}

TEST(MediaStreamBuilderFactoryTest, EachCallMakesANewBuilderOfItsKind) {
    const auto factory = MakeFactory();

    const auto plain = factory->CreateWebrtcMediaStreamBuilder();
    const auto masterSlave = factory->CreateMasterSlaveMediaStreamBuilder(nullptr);

    // The cast yields null for an object of another type, so a non-null result proves the concrete
    // type behind the returned pointer.
    EXPECT_NE(nullptr, std::dynamic_pointer_cast<WebrtcMediaStreamBuilder>(plain));
    EXPECT_NE(nullptr, std::dynamic_pointer_cast<master::MasterSlaveMediaStreamBuilder>(masterSlave));
    // The first builder is still held here, so a different address can't be a matter of reused
    // memory.
    EXPECT_NE(plain, factory->CreateWebrtcMediaStreamBuilder());
    EXPECT_NE(masterSlave, factory->CreateMasterSlaveMediaStreamBuilder(nullptr));
    // The factory keeps no reference to what it made.
    EXPECT_EQ(1, plain.use_count());
}

TEST(MediaStreamBuilderFactoryTest, AFactoryThatNoSharedPointerOwnsCannotMakeAMasterSlaveBuilder) {
    MediaStreamBuilderFactory factory(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                      nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                      nullptr, nullptr, nullptr, MediaStreamBuilderFactory::MasterSlaveCollaborators{});

    // An object on the stack has no shared_ptr control block to share ownership through, which the
    // standard library reports as std::bad_weak_ptr.
    EXPECT_THROW(factory.CreateMasterSlaveMediaStreamBuilder(nullptr), std::bad_weak_ptr);
}

}  // namespace
}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
