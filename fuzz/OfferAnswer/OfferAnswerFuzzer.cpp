// Remote offers come from peers and the backend. Whatever the reader accepts is answered; the answer
// either fails with a reported error or builds into a description that is written and read back.
#include "Common/BuildInfo/BuildInfo.h"
#include "Common/Disposable/DisposableFactory.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/System/TavrinException.h"
#include "Protocol/Sdp/SdpObjectFactory.h"
#include "Protocol/Stun/StunPasswordManagerFactory.h"
#include "Webrtc/WebrtcSdpBuilder.h"

#include <boost/asio/ip/address.hpp>
#include <boost/log/core/core.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

namespace {

using namespace tavrin;
using namespace tavrin::protocol::sdp;

// Runs one text through parse, answer, build, write and parse again, using the same SDP codec at
// both ends. The services are built once and shared by all runs, while each accepted offer gets a
// builder of its own. Text that doesn't parse, an answer that is refused and a description that
// doesn't build end the run quietly. Only an answer that was built but can't be written or read
// back aborts.
struct Services {
    Services() { boost::log::core::get()->set_logging_enabled(false); }

    // Holds a reference to the services, not a copy, so a factory, and whatever keeps it, must not
    // outlive them. The static instance in the entry point meets this.
    template <typename T>
    class NewObjectFactory : public generic::IFactory<T, meta::TypeList<>> {
    public:
        explicit NewObjectFactory(const Services& services) : services_(services) {}
        std::shared_ptr<T> Create() const override {
            // The branch not taken is dropped at compile time for each T, so a builder type needs
            // only the constructor that matches its own media or session factory.
            if constexpr (std::is_same<T, SdpDefaultBuilder>::value) {
                return std::make_shared<T>(services_.utilities, services_.sdpBuilderFactory);
            } else {
                return std::make_shared<T>(services_.utilities, services_.mediaBuilderFactory);
            }
        }

    private:
        const Services& services_;
    };

    // Each call gives a new builder, so an offer set on one is not set on the next. The factories,
    // random source and password managers passed in are still the shared ones.
    std::shared_ptr<webrtc::WebrtcSdpBuilder> NewBuilder() const {
        auto builder = std::make_shared<webrtc::WebrtcSdpBuilder>(
            std::make_shared<webrtc::SdpToolName>("tavrin"), defaults,
            std::make_shared<NewObjectFactory<SdpDefaultBuilder>>(*this),
            std::make_shared<NewObjectFactory<SdpMediaDefaultBuilder>>(*this), sdpBuilderFactory, mediaBuilderFactory,
            std::make_shared<protocol::stun::StunUsernameGenerator>(random), random, random,
            std::make_shared<SsrcGenerator>(), random, disposableFactory,
            std::vector<std::shared_ptr<network::IpAddress>>{
                std::make_shared<network::IpAddress>(boost::asio::ip::make_address("192.0.2.10"))},
            false, logger);
        auto options = std::make_shared<webrtc::RtcOfferOptions>();
        options->offerToReceiveAudio = 1;
        options->offerToReceiveVideo = 1;
        options->offerToReceiveApplication = 1;
        builder->SetOptions(options);
        builder->SetTimeSeriesBuilderFactory(timeSeries);
        // A constant, so no certificate has to be made and the value is the same for every input.
        builder->SetFingerprintString(
            "0A:FF:10:32:54:76:98:BA:DC:FE:01:23:45:67:89:AB:CD:EF:00:11:22:33:44:55:66:77:88:99:AA:BB:CC:DD");
        // Only a protocol and port pair; no socket is opened here.
        builder->SetSocketId(network::SocketId(network::ProtocolType::kUdp, network::Port(40000)));
        builder->SetStunPasswordManagersBySocketId(passwordManagers);
        return builder;
    }

    // Members are initialised in the order they are declared, and later initialisers read earlier
    // ones: utilities needs lineFactory, attributeValueFactory and buildInfo, and defaults needs
    // utilities. Moving one above what it reads would hand on a pointer that isn't constructed
    // yet.
    std::shared_ptr<disposable::DisposableFactory> disposableFactory =
        std::make_shared<disposable::DisposableFactory>();
    std::shared_ptr<logging::Logger> logger = std::make_shared<logging::Logger>("OfferAnswerFuzz", boost::none, false);
    std::shared_ptr<const SdpBuilderFactory> sdpBuilderFactory = std::make_shared<SdpBuilderFactory>(disposableFactory);
    std::shared_ptr<const SdpMediaBuilderFactory> mediaBuilderFactory =
        std::make_shared<SdpMediaBuilderFactory>(disposableFactory);
    std::shared_ptr<const SdpLineFactory> lineFactory = std::make_shared<SdpLineFactory>();
    std::shared_ptr<const SdpAttributeValueFactory> attributeValueFactory =
        std::make_shared<SdpAttributeValueFactory>();
    std::shared_ptr<const SdpObjectFactory> objects =
        std::make_shared<SdpObjectFactory>(sdpBuilderFactory, mediaBuilderFactory, lineFactory, logger);
    std::shared_ptr<const buildinfo::BuildInfo> buildInfo =
        std::make_shared<buildinfo::BuildInfo>("2024-05-06T07:08:09Z", "0.0.0", "0000000", "fuzz");
    std::shared_ptr<const SdpDefaultBuilderUtilities> utilities = std::make_shared<SdpDefaultBuilderUtilities>(
        lineFactory, attributeValueFactory, std::make_shared<random::UuidGenerator>(), buildInfo);
    std::shared_ptr<const SdpDefaults> defaults =
        std::make_shared<SdpDefaults>(attributeValueFactory, utilities, disposableFactory);
    std::shared_ptr<const random::AlphaNumericRandomStringGenerator> random =
        std::make_shared<random::AlphaNumericRandomStringGenerator>();
    std::shared_ptr<statistics::TimeSeriesBuilderFactory> timeSeries =
        std::make_shared<statistics::TimeSeriesBuilderFactory>(nullptr, nullptr, "fuzz");
    std::shared_ptr<const event::EventHandlerFactory> events =
        std::make_shared<event::EventHandlerFactory>(disposableFactory);
    std::shared_ptr<protocol::stun::StunPasswordManagersBySocketId> passwordManagers =
        std::make_shared<protocol::stun::StunPasswordManagersBySocketId>(
            std::make_shared<protocol::stun::StunPasswordManagerFactory>(events, disposableFactory), disposableFactory);
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Built on the first input and kept for the rest of the process.
    static const Services services;
    const auto& codec = *services.objects->GetStringReaderWriter();
    std::shared_ptr<Sdp> offer;
    // The view covers the fuzzer's bytes in place and carries its own length, so no terminator is
    // needed and zero bytes are part of the text.
    if (!codec.TryFromString(std::string_view(reinterpret_cast<const char*>(data), size), &offer)) {
        return 0;
    }
    auto builder = services.NewBuilder();
    builder->SetOfferSdp(offer);
    std::shared_ptr<SdpBuilder> answerBuilder;
    try {
        // A refusal may come as false or as a TavrinException. An exception of another type is not
        // caught here and ends the process as a finding.
        if (!builder->TryGenerateSdp(&answerBuilder)) {
            return 0;
        }
    } catch (const system::TavrinException&) {
        return 0;
    }
    std::shared_ptr<Sdp> answer;
    if (!answerBuilder->TryBuildSdp(&answer)) {
        return 0;
    }
    std::string written;
    std::shared_ptr<Sdp> again;
    // The text is read back only if writing succeeded. Being readable is the whole condition; the
    // two descriptions are not compared.
    if (!codec.TryToString(*answer, &written) || !codec.TryFromString(written, &again)) {
        std::abort();
    }
    return 0;
}
