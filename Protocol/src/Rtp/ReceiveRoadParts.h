#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Rtcp/Parsing/RtcpMessageReaderFactory.h"
#include "Rtcp/RtcpBufferToPipelinePayloadConverter.h"
#include "Rtcp/RtcpSourceFactory.h"
#include "Rtp/RtpBufferToPipelinePayloadConverter.h"
#include "Rtp/RtpStreamSourceFactory.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {

// The parts of the receive road that every kind of connection handler shares, made the one way they
// are made: datagram to payload for RTP and RTCP, and the factories of the receive pipelines.
struct ReceiveRoadParts {
    static std::shared_ptr<RtpBufferToPipelinePayloadConverter> CreateRtpBufferConverter(
        const std::shared_ptr<memory::BufferFactory>& bufferFactory,
        const std::shared_ptr<const environment::ITimeProvider>& timeProvider);

    static std::shared_ptr<RtpStreamSourceFactory> CreateRtpStreamSourceFactory(
        const std::shared_ptr<memory::BufferFactory>& bufferFactory,
        const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<RtpStreamSourceFactory::StatisticsManager>& originStatistics,
        const std::shared_ptr<logging::Logger>& logger);

    static std::shared_ptr<rtcp::RtcpBufferToPipelinePayloadConverter> CreateRtcpBufferConverter(
        const rtcp::parsing::RtcpMessageReaderFactory& readers,
        const std::shared_ptr<memory::BufferFactory>& bufferFactory,
        const std::shared_ptr<const environment::ITimeProvider>& timeProvider);

    static std::shared_ptr<rtcp::RtcpSourceFactory> CreateRtcpSourceFactory(
        const rtcp::parsing::RtcpMessageReaderFactory& readers,
        const std::shared_ptr<memory::BufferFactory>& bufferFactory,
        const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<logging::Logger>& logger);
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
