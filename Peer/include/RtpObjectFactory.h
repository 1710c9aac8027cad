#pragma once

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {
class RtpMessageFactory;
namespace fec {
class FecEncodingStrategyFactory;
class FecMessageFactory;
class FecMessageReader;
class FecPayloadGenerator;
}  // namespace fec
namespace parsing {
class ExtendedPayloadBuilderFactory;
class RtpHeaderExtensionBuilderFactory;
class RtpHeaderReaderFactory;
class RtpHeaderWriterFactory;
}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
namespace peer {

// The shared RTP services, one set per SDK context. Whoever builds the context fills the members;
// the media object factory reads them.
class RtpObjectFactory {
public:
    std::shared_ptr<protocol::rtp::parsing::RtpHeaderReaderFactory> rtpHeaderReaderFactory_;
    std::shared_ptr<protocol::rtp::parsing::RtpHeaderWriterFactory> rtpHeaderWriterFactory_;
    std::shared_ptr<protocol::rtp::fec::FecMessageReader> fecMessageReader_;
    std::shared_ptr<protocol::rtp::fec::FecMessageFactory> fecMessageFactory_;
    std::shared_ptr<protocol::rtp::fec::FecPayloadGenerator> fecPayloadGenerator_;
    std::shared_ptr<protocol::rtp::fec::FecEncodingStrategyFactory> fecEncodingStrategyFactory_;
    std::shared_ptr<protocol::rtp::parsing::ExtendedPayloadBuilderFactory> extendedPayloadBuilderFactory_;
    std::shared_ptr<protocol::rtp::parsing::RtpHeaderExtensionBuilderFactory> rtpHeaderExtensionBuilderFactory_;
    std::shared_ptr<protocol::rtp::RtpMessageFactory> rtpMessageFactory_;
};

}  // namespace peer
}  // namespace tavrin
