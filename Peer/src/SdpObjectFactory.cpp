#include "Peer/SdpObjectFactory.h"

#include "Common/BuildInfo/BuildInfo.h"
#include "Common/Disposable/DisposableFactory.h"
#include "Common/Generic/TrivialFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Network/EndpointFactory.h"
#include "Common/Network/IpAddressFactory.h"
#include "Common/Random/AlphaNumericRandomStringGenerator.h"
#include "Common/Random/UuidGenerator.h"
#include "Peer/CommonObjectFactory.h"
#include "Protocol/Sdp/ConnectionCandidateParser.h"
#include "Protocol/Sdp/CryptoGenerator.h"
#include "Protocol/Sdp/SdpAdjuster.h"
#include "Protocol/Sdp/SdpAttributeValueFactory.h"
#include "Protocol/Sdp/SdpBuilderFactory.h"
#include "Protocol/Sdp/SdpDefaultBuilder.h"
#include "Protocol/Sdp/SdpDefaultBuilderUtilities.h"
#include "Protocol/Sdp/SdpDefaults.h"
#include "Protocol/Sdp/SdpLineFactory.h"
#include "Protocol/Sdp/SdpMediaBuilderFactory.h"
#include "Protocol/Sdp/SdpMediaDefaultBuilder.h"
#include "Protocol/Sdp/SdpObjectFactory.h"
#include "Protocol/Sdp/SdpReader.h"
#include "Protocol/Sdp/SdpStringReaderWriter.h"
#include "Protocol/Sdp/SdpWriter.h"
#include "Protocol/Sdp/SsrcGenerator.h"

namespace tavrin {
namespace peer {

SdpObjectFactory::SdpObjectFactory(const std::shared_ptr<CommonObjectFactory>& commonObjectFactory,
                                   const StandIns& standIns)
    : commonObjectFactory_(commonObjectFactory),
      sdpStringReaderWriter_(standIns.sdpStringReaderWriter),
      logger_(std::make_shared<logging::Logger>("SDP", boost::none, false)) {}

std::shared_ptr<const protocol::sdp::SdpReader> SdpObjectFactory::GetSdpReader() const {
    return sdpCodecFactory_ ? sdpCodecFactory_->GetReader() : nullptr;
}

std::shared_ptr<const protocol::sdp::SdpWriter> SdpObjectFactory::GetSdpWriter() const {
    return sdpCodecFactory_ ? sdpCodecFactory_->GetWriter() : nullptr;
}

void SdpObjectFactory::Initialize() {
    const CommonObjectFactory& common = *commonObjectFactory_;
    const auto disposableFactory = std::const_pointer_cast<disposable::DisposableFactory>(common.disposableFactory_);

    alphaNumericRandomStringGenerator_ = std::make_shared<random::AlphaNumericRandomStringGenerator>();
    ssrcGenerator_ = std::make_shared<protocol::sdp::SsrcGenerator>();
    // A generator of its own, drawing from the secure source, for the keys of crypto attributes.
    cryptoStringGenerator_ = std::make_shared<random::AlphaNumericRandomStringGenerator>();
    cryptoGenerator_ = std::make_shared<const protocol::sdp::CryptoGenerator>(cryptoStringGenerator_);
    sdpLineFactory_ = std::make_shared<protocol::sdp::SdpLineFactory>();
    sdpAttributeValueFactory_ = std::make_shared<protocol::sdp::SdpAttributeValueFactory>();
    sdpBuilderFactory_ = std::make_shared<protocol::sdp::SdpBuilderFactory>(disposableFactory);
    sdpMediaBuilderFactory_ = std::make_shared<protocol::sdp::SdpMediaBuilderFactory>(disposableFactory);
    sdpDefaultBuilderUtilities_ = std::make_shared<protocol::sdp::SdpDefaultBuilderUtilities>(
        sdpLineFactory_, sdpAttributeValueFactory_, common.uuidGenerator_, buildinfo::BuildInfo::GetBuildInfo());
    sdpDefaults_ = std::make_shared<protocol::sdp::SdpDefaults>(sdpAttributeValueFactory_, sdpDefaultBuilderUtilities_,
                                                                disposableFactory);
    sdpDefaultBuilderFactory_ = std::make_shared<
        generic::TrivialFactory<protocol::sdp::SdpDefaultBuilder, protocol::sdp::SdpDefaultBuilder,
                                meta::TypeList<std::shared_ptr<const protocol::sdp::SdpDefaultBuilderUtilities>,
                                               std::shared_ptr<const protocol::sdp::SdpBuilderFactory>>,
                                meta::TypeList<>>>(sdpDefaultBuilderUtilities_, sdpBuilderFactory_);
    sdpMediaDefaultBuilderFactory_ = std::make_shared<
        generic::TrivialFactory<protocol::sdp::SdpMediaDefaultBuilder, protocol::sdp::SdpMediaDefaultBuilder,
                                meta::TypeList<std::shared_ptr<const protocol::sdp::SdpDefaultBuilderUtilities>,
                                               std::shared_ptr<const protocol::sdp::SdpMediaBuilderFactory>>,
                                meta::TypeList<>>>(sdpDefaultBuilderUtilities_, sdpMediaBuilderFactory_);
    sdpAdjuster_ = std::make_shared<protocol::sdp::SdpAdjuster>(sdpDefaultBuilderUtilities_, sdpAttributeValueFactory_);
    connectionCandidateParser_ =
        std::make_shared<protocol::sdp::ConnectionCandidateParser>(common.ipAddressFactory_, common.endpointFactory_);
    sdpCodecFactory_ = std::make_shared<protocol::sdp::SdpObjectFactory>(sdpBuilderFactory_, sdpMediaBuilderFactory_,
                                                                         sdpLineFactory_, logger_);
    if (!sdpStringReaderWriter_) {
        sdpStringReaderWriter_ = std::make_shared<protocol::sdp::SdpStringReaderWriter>(sdpCodecFactory_->GetReader(),
                                                                                        sdpCodecFactory_->GetWriter());
    }
}

}  // namespace peer
}  // namespace tavrin
