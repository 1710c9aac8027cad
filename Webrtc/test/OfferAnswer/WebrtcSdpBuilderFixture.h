/*
 * Gives tests a WebrtcSdpBuilder that is ready to generate, and a way to read its result as text.
 * The fixture owns the factories, random source, password managers and socket id that its builders
 * share, and NewObjectFactory hands them new default builders on request. A test calls NewBuilder,
 * changes the settings it cares about, and passes the builder to Generate.
 */
#pragma once

#include "Common/Event/EventHandlerFactory.h"
#include "Common/Statistics/TimeSeriesBuilderFactory.h"
#include "Protocol/Stun/StunPasswordManagerFactory.h"
#include "ProtocolTest/SdpCodecTestSupport.h"
#include "ProtocolTest/SdpTestObjects.h"
#include "Webrtc/WebrtcSdpBuilder.h"

#include <boost/asio/ip/address.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tavrin {
namespace webrtc {
namespace test {

// Our certificate's fingerprint as the builders write it: a SHA-256 digest.
constexpr const char* kFingerprint =
    "0A:FF:10:32:54:76:98:BA:DC:FE:01:23:45:67:89:AB:CD:EF:00:11:22:33:44:55:66:77:88:99:AA:BB:CC:DD";

// Serves two builder types whose constructors take different factories. The choice is made at
// compile time, and the branch not taken is discarded, so it need not compile for that T.
template <typename T>
class NewObjectFactory : public generic::IFactory<T, meta::TypeList<>> {
public:
    explicit NewObjectFactory(const protocol::sdp::test::SdpTestObjects& objects) : objects_(objects) {}

    std::shared_ptr<T> Create() const override {
        if constexpr (std::is_same<T, protocol::sdp::SdpDefaultBuilder>::value) {
            return std::make_shared<T>(objects_.utilities, objects_.sdpBuilderFactory);
        } else {
            return std::make_shared<T>(objects_.utilities, objects_.mediaBuilderFactory);
        }
    }

private:
    // A reference, not a copy: the objects must outlive this factory, so builders from the fixture
    // must not be used after the fixture is gone.
    const protocol::sdp::test::SdpTestObjects& objects_;
};

// A builder wired as the peer connection factory wires it, on socket port 40000 of 192.0.2.10.
struct WebrtcSdpBuilderFixture {
    static constexpr uint16_t kPort = 40000;

    std::shared_ptr<WebrtcSdpBuilder> NewBuilder(bool forceReliableTransport = false) const {
        auto builder = std::make_shared<WebrtcSdpBuilder>(
            std::make_shared<SdpToolName>("tavrin"), objects.defaults,
            std::make_shared<NewObjectFactory<protocol::sdp::SdpDefaultBuilder>>(objects),
            std::make_shared<NewObjectFactory<protocol::sdp::SdpMediaDefaultBuilder>>(objects),
            objects.sdpBuilderFactory, objects.mediaBuilderFactory,
            std::make_shared<protocol::stun::StunUsernameGenerator>(random), random, random,
            std::make_shared<protocol::sdp::SsrcGenerator>(), random, objects.disposableFactory,
            std::vector<std::shared_ptr<network::IpAddress>>{
                std::make_shared<network::IpAddress>(boost::asio::ip::make_address("192.0.2.10"))},
            forceReliableTransport, logger);
        // Default options, which a test may replace with its own SetOptions call. They cannot be
        // left null, since generating without options throws.
        builder->SetOptions(std::make_shared<RtcOfferOptions>());
        builder->SetTimeSeriesBuilderFactory(timeSeries);
        builder->SetFingerprintString(kFingerprint);
        builder->SetSocketId(socketId);
        // Generating credentials throws without these managers.
        builder->SetStunPasswordManagersBySocketId(passwordManagers);
        return builder;
    }

    // The generated description as text; empty when generation returned false.
    std::string Generate(WebrtcSdpBuilder& builder) const {
        std::shared_ptr<protocol::sdp::SdpBuilder> sdpBuilder;
        // A false return gives an empty string without failing the test, so callers that need a
        // description must check for it.
        if (!builder.TryGenerateSdp(&sdpBuilder)) {
            return "";
        }
        std::shared_ptr<protocol::sdp::Sdp> sdp;
        // Not fatal, since this function returns a value; the null check below keeps a failed
        // build from being dereferenced.
        EXPECT_TRUE(sdpBuilder->TryBuildSdp(&sdp));
        const auto text = sdp ? codec.Write(*sdp) : boost::none;
        EXPECT_TRUE(text.has_value());
        return text.value_or("");
    }

    // Must stay the first member: initializers further down read its disposableFactory. In the
    // same way, events and disposables have to precede passwordManagers.
    protocol::sdp::test::SdpTestObjects objects;
    protocol::sdp::test::SdpCodecTestSupport codec;
    std::shared_ptr<const random::AlphaNumericRandomStringGenerator> random =
        std::make_shared<random::AlphaNumericRandomStringGenerator>();
    std::shared_ptr<logging::Logger> logger = std::make_shared<logging::Logger>("SdpBuilderTest", boost::none, false);
    std::shared_ptr<statistics::TimeSeriesBuilderFactory> timeSeries =
        std::make_shared<statistics::TimeSeriesBuilderFactory>(nullptr, nullptr, "test");
    std::shared_ptr<const disposable::DisposableFactory> disposables = objects.disposableFactory;
    std::shared_ptr<const event::EventHandlerFactory> events =
        std::make_shared<event::EventHandlerFactory>(objects.disposableFactory);
    std::shared_ptr<protocol::stun::StunPasswordManagersBySocketId> passwordManagers =
        std::make_shared<protocol::stun::StunPasswordManagersBySocketId>(
            std::make_shared<protocol::stun::StunPasswordManagerFactory>(events, disposables), disposables);
    // Gives the builder the port that host candidates then show, 40000.
    network::SocketId socketId{network::ProtocolType::kUdp, network::Port(kPort)};
};

}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
