#include "Api/Protocol/ProtocolRegistry.h"

#include "SdkTest/MockKovra.h"
#include "SdkTest/ProtocolFixture.h"

#include "Sdk/Api/ITransparentDecorator.h"
#include "Sdk/Kovra/KovraAdmin.h"

#include <boost/optional/optional_io.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <type_traits>

namespace {

using tavrin::kovra::Kovra;
using tavrin::kovra::KovraAdmin;
using tavrin::sdk::api::ITransparentDecorator;
using tavrin::sdk::api::protocol::IProtocol;
using tavrin::sdk::api::protocol::Protocol;
using tavrin::sdk::api::protocol::ProtocolRegistry;

using tavrin::sdk::test::BasicMockKovra;
using tavrin::sdk::test::BasicMockKovraAdmin;

class Session : public BasicMockKovra<Kovra> {};
class AdminSession : public BasicMockKovraAdmin<KovraAdmin> {};

// A decorator of the session as the logging decorators are: transparent for T.
template <typename T>
class Decorator
    : public std::conditional_t<std::is_base_of<KovraAdmin, T>::value, BasicMockKovraAdmin<T>, BasicMockKovra<T>>,
      public ITransparentDecorator<T> {
public:
    explicit Decorator(std::shared_ptr<T> inner) : inner_(std::move(inner)) {}
    std::shared_ptr<T> GetInner() const override { return inner_; }

private:
    std::shared_ptr<T> inner_;
};

class ProtocolRegistryTest : public tavrin::sdk::test::ProtocolFixture {
protected:
    std::shared_ptr<IProtocol> NewProtocol() {
        return Protocol::CreateProtocol(info_, backoff_, clock_, events_, disposables_, dispatcher_, notifier_,
                                        observables_, logger_);
    }
};

TEST_F(ProtocolRegistryTest, ASessionAndItsDecoratorsShareOneProtocol) {
    ProtocolRegistry registry;
    const auto session = std::make_shared<Session>();
    const auto decorated = std::make_shared<Decorator<Kovra>>(session);
    const Decorator<Kovra> twice(decorated);
    const auto other = std::make_shared<Session>();
    EXPECT_FALSE(registry.TryGetProtocol(*session));

    const std::shared_ptr<IProtocol> protocol = protocol_;
    registry.Register(*decorated, protocol);
    EXPECT_EQ(registry.TryGetProtocol(*session), protocol);
    EXPECT_EQ(registry.TryGetProtocol(twice), protocol);
    EXPECT_FALSE(registry.TryGetProtocol(*other));

    const auto otherProtocol = NewProtocol();
    registry.Register(*other, otherProtocol);
    EXPECT_EQ(registry.TryGetProtocol(*other), otherProtocol);
    EXPECT_EQ(registry.TryGetProtocol(*session), protocol);

    registry.Unregister(twice);
    EXPECT_FALSE(registry.TryGetProtocol(*decorated));
    registry.Unregister(twice);  // unknown by now: nothing happens
    EXPECT_EQ(registry.TryGetProtocol(*other), otherProtocol);
}

TEST_F(ProtocolRegistryTest, AnAdminSessionIsKeyedByItsInnermostAdmin) {
    ProtocolRegistry registry;
    const auto admin = std::make_shared<AdminSession>();
    const Decorator<KovraAdmin> decorated(admin);
    const auto protocol = NewProtocol();
    registry.Register(decorated, protocol);
    const Kovra& asSession = *admin;
    EXPECT_EQ(registry.TryGetProtocol(asSession), protocol);
    EXPECT_EQ(registry.TryGetProtocol(decorated), protocol);
}

TEST_F(ProtocolRegistryTest, ReplacingOrRemovingAnEntryReleasesItsProtocol) {
    ProtocolRegistry registry;
    const Session session;
    auto first = NewProtocol();
    const std::weak_ptr<IProtocol> firstAlive = first;
    registry.Register(session, first);
    first.reset();
    ASSERT_FALSE(firstAlive.expired());
    auto second = NewProtocol();
    const std::weak_ptr<IProtocol> secondAlive = second;
    registry.Register(session, second);
    second.reset();
    EXPECT_TRUE(firstAlive.expired());
    EXPECT_EQ(registry.TryGetProtocol(session), secondAlive.lock());
    registry.Unregister(session);
    EXPECT_TRUE(secondAlive.expired());
}

}  // namespace
