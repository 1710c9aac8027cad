#pragma once

#include "Common/Logging/Logger.h"
#include "Common/Random/AlphaNumericRandomStringGenerator.h"
#include "Common/Random/UuidGenerator.h"
#include "Protocol/Sdp/ISdpHasLineValueBuilder.h"
#include "Protocol/Sdp/Sdp.h"
#include "Protocol/Sdp/SdpAttributeLineValue.h"
#include "Protocol/Sdp/SdpAttributeValueFactory.h"
#include "Protocol/Sdp/SdpBuilder.h"
#include "Protocol/Sdp/SdpBuilderFactory.h"
#include "Protocol/Sdp/SdpLineFactory.h"
#include "Protocol/Sdp/SdpMedia.h"
#include "Protocol/Sdp/SdpMediaBuilder.h"
#include "Protocol/Sdp/SdpMediaBuilderFactory.h"
#include "Protocol/Sdp/SdpXMasterSlaveAttributeValue.h"
#include "Protocol/Sdp/SsrcGenerator.h"

#include <boost/optional.hpp>

#include <memory>

namespace tavrin {
namespace webrtc {
namespace master {

// Splits one session description of a connection that joins a master/slave group into the master
// description (every media section, no transport) and the slave description (the transport and one
// "application" section carrying the data payload type and the track's SSRC). Stateless apart from
// its random generators; callable from any thread.
class MasterSlaveSdpGenerator {
public:
    MasterSlaveSdpGenerator(const std::shared_ptr<const protocol::sdp::SdpBuilderFactory>& sdpBuilderFactory,
                            const std::shared_ptr<const protocol::sdp::SdpMediaBuilderFactory>& sdpMediaBuilderFactory,
                            const std::shared_ptr<const protocol::sdp::SdpLineFactory>& sdpLineFactory,
                            const std::shared_ptr<const protocol::sdp::SdpAttributeValueFactory>& attributeValueFactory,
                            const std::shared_ptr<protocol::sdp::SsrcGenerator>& ssrcGenerator,
                            const std::shared_ptr<random::UuidGenerator>& uuidGenerator,
                            const std::shared_ptr<random::AlphaNumericRandomStringGenerator>& cnameGenerator,
                            const std::shared_ptr<logging::Logger>& logger);

    // True when both descriptions were built; *masterSdp is written once the master one is.
    bool TryGenerate(const std::shared_ptr<protocol::sdp::Sdp>& masterSourceSdp,
                     const std::shared_ptr<protocol::sdp::Sdp>& slaveSourceSdp,
                     const std::shared_ptr<protocol::sdp::Sdp>& ssrcSourceSdp,
                     std::shared_ptr<protocol::sdp::Sdp>* masterSdp,
                     std::shared_ptr<protocol::sdp::Sdp>* slaveSdp) const;

    // The single session-level "x-master-slave" value.
    bool TryGetMasterSlaveAttribute(const std::shared_ptr<protocol::sdp::Sdp>& sdp,
                                    std::shared_ptr<protocol::sdp::SdpXMasterSlaveAttributeValue>* attribute) const;

private:
    template <typename TBuilder>
    using BuilderPointer = std::shared_ptr<protocol::sdp::ISdpHasLineValueBuilder<TBuilder>>;

    bool TryVerifyMedia(const std::shared_ptr<protocol::sdp::Sdp>& sdp) const;
    void UpdateNonMediaSdp(const std::shared_ptr<protocol::sdp::Sdp>& masterSourceSdp,
                           const std::shared_ptr<protocol::sdp::Sdp>& slaveSourceSdp,
                           const std::shared_ptr<protocol::sdp::SdpBuilder>& masterBuilder,
                           const std::shared_ptr<protocol::sdp::SdpBuilder>& slaveBuilder) const;
    void UpdateMedia(const std::shared_ptr<protocol::sdp::SdpMedia>& masterSourceMedia,
                     const std::shared_ptr<protocol::sdp::SdpMedia>& slaveSourceMedia,
                     const std::shared_ptr<protocol::sdp::SdpMedia>& ssrcMediaForMaster,
                     const std::shared_ptr<protocol::sdp::SdpMediaBuilder>& masterMediaBuilder,
                     const std::shared_ptr<protocol::sdp::SdpMediaBuilder>& slaveMediaBuilder,
                     const protocol::sdp::SdpXMasterSlaveAttributeValue& masterSlaveAttribute) const;
    void UpdateMedia(const std::shared_ptr<protocol::sdp::SdpMedia>& masterSourceMedia,
                     const std::shared_ptr<protocol::sdp::SdpMedia>& ssrcMediaForMaster,
                     const std::shared_ptr<protocol::sdp::SdpMediaBuilder>& masterMediaBuilder) const;
    void CopySsrcLines(const std::shared_ptr<protocol::sdp::SdpMedia>& ssrcMediaForMaster,
                       const std::shared_ptr<protocol::sdp::SdpMediaBuilder>& masterMediaBuilder) const;
    template <typename TBuilder>
    void HandleAttributeLineValue(bool fromMasterSource,
                                  const std::shared_ptr<protocol::sdp::SdpAttributeLineValue>& line,
                                  const BuilderPointer<TBuilder>& masterBuilder,
                                  const boost::optional<BuilderPointer<TBuilder>>& slaveBuilder) const;

    const std::shared_ptr<const protocol::sdp::SdpBuilderFactory> sdpBuilderFactory_;
    const std::shared_ptr<const protocol::sdp::SdpMediaBuilderFactory> sdpMediaBuilderFactory_;
    const std::shared_ptr<const protocol::sdp::SdpLineFactory> sdpLineFactory_;
    const std::shared_ptr<const protocol::sdp::SdpAttributeValueFactory> sdpAttributeValueFactory_;
    const std::shared_ptr<protocol::sdp::SsrcGenerator> ssrcGenerator_;
    const std::shared_ptr<random::UuidGenerator> uuidGenerator_;
    // Draws from the TLS library's generator, which is safe on every thread, so no lock is needed.
    const std::shared_ptr<random::AlphaNumericRandomStringGenerator> alphaNumericRandomStringGenerator_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
