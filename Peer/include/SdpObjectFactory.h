#pragma once

#include "Common/Generic/IFactory.h"
#include "Protocol/Sdp/ISdpObjectFactory.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace sdp {
class ConnectionCandidateParser;
class CryptoGenerator;
class SdpAdjuster;
class SdpAttributeValueFactory;
class SdpBuilderFactory;
class SdpDefaultBuilder;
class SdpDefaultBuilderUtilities;
class SdpDefaults;
class SdpLineFactory;
class SdpMediaBuilderFactory;
class SdpMediaDefaultBuilder;
class SdpObjectFactory;
class SdpReader;
class SdpStringReaderWriter;
class SdpWriter;
class SsrcGenerator;
}  // namespace sdp
}  // namespace protocol
namespace logging {
class Logger;
}  // namespace logging
namespace random {
class AlphaNumericRandomStringGenerator;
}  // namespace random
namespace peer {

class CommonObjectFactory;

// The shared SDP services, one set per SDK context, made by Initialize, each from those before it.
// Every product is made once and read through its getter; the media object factory hands the
// factory itself to the objects that build SDP.
class SdpObjectFactory : public protocol::sdp::ISdpObjectFactory {
public:
    using SdpDefaultBuilderFactory = generic::IFactory<protocol::sdp::SdpDefaultBuilder, meta::TypeList<>>;
    using SdpMediaDefaultBuilderFactory = generic::IFactory<protocol::sdp::SdpMediaDefaultBuilder, meta::TypeList<>>;

    // Products made elsewhere, which Initialize keeps in place of its own: a test watches the
    // descriptions its objects read this way.
    struct StandIns {
        std::shared_ptr<protocol::sdp::SdpStringReaderWriter> sdpStringReaderWriter;
    };

    // Makes only the "SDP" logger.
    explicit SdpObjectFactory(const std::shared_ptr<CommonObjectFactory>& commonObjectFactory,
                              const StandIns& standIns = {});

    // Creates the products once, each from those before it; needs the common object factory.
    void Initialize();

    const std::shared_ptr<logging::Logger>& GetLogger() const { return logger_; }
    const std::shared_ptr<random::AlphaNumericRandomStringGenerator>& GetCnameGenerator() const {
        return alphaNumericRandomStringGenerator_;
    }
    const std::shared_ptr<protocol::sdp::SsrcGenerator>& GetSsrcGenerator() const { return ssrcGenerator_; }
    const std::shared_ptr<const protocol::sdp::CryptoGenerator>& GetCryptoGenerator() const { return cryptoGenerator_; }
    const std::shared_ptr<protocol::sdp::SdpBuilderFactory>& GetSdpBuilderFactory() const { return sdpBuilderFactory_; }
    const std::shared_ptr<protocol::sdp::SdpMediaBuilderFactory>& GetSdpMediaBuilderFactory() const {
        return sdpMediaBuilderFactory_;
    }
    const std::shared_ptr<protocol::sdp::SdpAttributeValueFactory>& GetSdpAttributeValueFactory() const {
        return sdpAttributeValueFactory_;
    }
    const std::shared_ptr<protocol::sdp::SdpLineFactory>& GetSdpLineFactory() const { return sdpLineFactory_; }
    const std::shared_ptr<protocol::sdp::SdpDefaultBuilderUtilities>& GetSdpDefaultBuilderUtilities() const {
        return sdpDefaultBuilderUtilities_;
    }
    const std::shared_ptr<protocol::sdp::SdpStringReaderWriter>& GetSdpStringReaderWriter() const {
        return sdpStringReaderWriter_;
    }
    const std::shared_ptr<protocol::sdp::SdpAdjuster>& GetSdpAdjuster() const { return sdpAdjuster_; }
    const std::shared_ptr<const protocol::sdp::SdpDefaults>& GetSdpDefaults() const { return sdpDefaults_; }
    const std::shared_ptr<const SdpDefaultBuilderFactory>& GetSdpDefaultBuilderFactory() const {
        return sdpDefaultBuilderFactory_;
    }
    const std::shared_ptr<const SdpMediaDefaultBuilderFactory>& GetSdpMediaDefaultBuilderFactory() const {
        return sdpMediaDefaultBuilderFactory_;
    }
    const std::shared_ptr<const protocol::sdp::ConnectionCandidateParser>& GetConnectionCandidateParser() const {
        return connectionCandidateParser_;
    }
    // The reader, writer and codecs of descriptions; the reader and writer are those of the string
    // reader-writer.
    const std::shared_ptr<const protocol::sdp::SdpObjectFactory>& GetSdpCodecFactory() const {
        return sdpCodecFactory_;
    }
    std::shared_ptr<const protocol::sdp::SdpReader> GetSdpReader() const;
    std::shared_ptr<const protocol::sdp::SdpWriter> GetSdpWriter() const;

private:
    std::shared_ptr<CommonObjectFactory> commonObjectFactory_;
    std::shared_ptr<random::AlphaNumericRandomStringGenerator> alphaNumericRandomStringGenerator_;
    std::shared_ptr<protocol::sdp::SsrcGenerator> ssrcGenerator_;
    // Not shared with the CNAME generator.
    std::shared_ptr<random::AlphaNumericRandomStringGenerator> cryptoStringGenerator_;
    std::shared_ptr<const protocol::sdp::CryptoGenerator> cryptoGenerator_;
    std::shared_ptr<protocol::sdp::SdpBuilderFactory> sdpBuilderFactory_;
    std::shared_ptr<protocol::sdp::SdpMediaBuilderFactory> sdpMediaBuilderFactory_;
    std::shared_ptr<protocol::sdp::SdpAttributeValueFactory> sdpAttributeValueFactory_;
    std::shared_ptr<protocol::sdp::SdpLineFactory> sdpLineFactory_;
    std::shared_ptr<protocol::sdp::SdpDefaultBuilderUtilities> sdpDefaultBuilderUtilities_;
    std::shared_ptr<protocol::sdp::SdpStringReaderWriter> sdpStringReaderWriter_;
    std::shared_ptr<protocol::sdp::SdpAdjuster> sdpAdjuster_;
    std::shared_ptr<const protocol::sdp::SdpDefaults> sdpDefaults_;
    std::shared_ptr<const SdpDefaultBuilderFactory> sdpDefaultBuilderFactory_;
    std::shared_ptr<const SdpMediaDefaultBuilderFactory> sdpMediaDefaultBuilderFactory_;
    std::shared_ptr<const protocol::sdp::ConnectionCandidateParser> connectionCandidateParser_;
    // The readers, writers and line value codecs of descriptions.
    std::shared_ptr<const protocol::sdp::SdpObjectFactory> sdpCodecFactory_;

    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace peer
}  // namespace tavrin
