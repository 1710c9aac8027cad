#pragma once

#include "Common/Logging/LogStatement.h"
#include "Common/Threading/ThreadAsserter.h"
#include "Pipeline/MediaType.h"
#include "Pipeline/PayloadFlows.h"
#include "Pipeline/PayloadIdentifier.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>

#include <boost/optional.hpp>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace memory {
class BufferFactory;
class IBuffer;
}  // namespace memory
namespace pipeline {
class ControlPacketFactory;
class PayloadFactory;
}  // namespace pipeline
namespace media {
namespace mpegts {
class PsiTracker;
namespace parsing {
struct Packet;
class PacketReader;
}  // namespace parsing

// Splits one single-program transport stream, one 188-byte packet per payload, into a video and an
// audio transport stream that each stand alone: the PAT as it came, a PMT regenerated to list only
// that output's stream, and the packets of that stream, each output with its registered identifier and
// its own sequence numbers. SCTE-35 packets leave as ad markers with identifier 200. Before an output
// has forwarded its first packet, each control payload on it is preceded by the control payload that
// asks for its pipeline. Applied by one thread at a time. A packet of one output that was handed over
// (PayloadRewriter) leaves as the same payload, changed where it lies and no longer handed over.
class MpegTsDemultiplexerFilter final : public pipeline::ISharedPayloadFilter {
public:
    enum class PmtPacketType : uint8_t {
        kVideo = 0,
        kAudio = 1,
    };

    static const pipeline::PayloadIdentifier kScte35PayloadIdentifier;

    MpegTsDemultiplexerFilter(const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                              const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
                              const std::shared_ptr<const pipeline::ControlPacketFactory>& controlPacketFactory,
                              const std::shared_ptr<parsing::PacketReader>& packetReader,
                              const std::shared_ptr<logging::Logger>& logger, bool threadAsserterEnabled);

    // Called before the pipeline that applies the filter starts; a later call replaces the value.
    void RegisterVideoPayloadIdentifier(const pipeline::PayloadIdentifier& identifier);
    void RegisterAudioPayloadIdentifier(const pipeline::PayloadIdentifier& identifier);

    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override;
    void Print(std::ostream* stream) const override;

private:
    void ProcessProgramMappingTablePacket(const parsing::Packet& packet, pipeline::SharedPayloadFlow payload,
                                          const pipeline::SharedPayloadSinkHandler& sink);
    void ProcessElementaryStreamPacket(const parsing::Packet& packet, pipeline::SharedPayloadFlow payload,
                                       const pipeline::SharedPayloadSinkHandler& sink);
    void TryCreateAndSendGeneratedPmtPacket(PmtPacketType type, uint8_t continuityCounter,
                                            pipeline::SharedPayloadFlow payload,
                                            const pipeline::SharedPayloadSinkHandler& sink);
    // The bytes of the PMT generated for one output; null when they could not be written. A stream
    // repeats its PMT, so each output keeps the one made for each continuity counter and makes it again
    // only when the PIDs it lists change.
    std::shared_ptr<const memory::IBuffer> GetGeneratedPmtData(PmtPacketType type, uint8_t continuityCounter,
                                                               uint16_t programMapPid, uint16_t pid);
    static std::shared_ptr<pipeline::Payload> CreateUpdatedPayload(pipeline::SharedPayloadFlow payload,
                                                                   const pipeline::PayloadIdentifier& identifier,
                                                                   uint64_t sequenceNumber);
    static std::shared_ptr<pipeline::Payload> CreateUpdatedPayload(pipeline::SharedPayloadFlow payload,
                                                                   pipeline::MediaType mediaType,
                                                                   const pipeline::PayloadIdentifier& identifier,
                                                                   uint64_t sequenceNumber);
    // Passes the packet on as the one payload of an output: rewritten when it was handed over, else built.
    static void SendUpdatedPayload(pipeline::SharedPayloadFlow payload, pipeline::MediaType mediaType,
                                   const pipeline::PayloadIdentifier& identifier, uint64_t sequenceNumber,
                                   const pipeline::SharedPayloadSinkHandler& sink);
    // A PMT entry's PID stored in its slot, with the Info line of a new or changed value; each slot's
    // two lines have throttles of their own.
    struct ParsedPacketId {
        boost::optional<uint16_t> value;
        logging::SiteThrottle setThrottle{std::chrono::seconds(2)};
        logging::SiteThrottle replaceThrottle{std::chrono::seconds(2)};
    };
    void SetParsedPacketId(ParsedPacketId* slot, uint8_t streamType, uint16_t pid);

    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<const pipeline::ControlPacketFactory> controlPacketFactory_;
    const std::shared_ptr<parsing::PacketReader> packetReader_;
    const std::shared_ptr<PsiTracker> psiTracker_;
    const std::shared_ptr<logging::Logger> logger_;
    const bool threadAsserterEnabled_;
    boost::optional<pipeline::PayloadIdentifier> registeredVideoPayloadIdentifier_;
    boost::optional<pipeline::PayloadIdentifier> registeredAudioPayloadIdentifier_;
    uint64_t videoSequenceNumber_ = 0;
    uint64_t audioSequenceNumber_ = 0;
    uint64_t scte35SequenceNumber_ = 0;
    threading::ThreadAsserter threadAsserter_;
    ParsedPacketId parsedVideoPacketId_;
    ParsedPacketId parsedAudioPacketId_;
    ParsedPacketId parsedScte35PacketId_;
    boost::optional<uint16_t> programClockReferencePacketId_;
    bool videoElementaryStreamSeen_ = false;
    bool audioElementaryStreamSeen_ = false;
    struct GeneratedPmt {
        uint16_t programMapPid = 0;
        uint16_t pid = 0;
        std::shared_ptr<const memory::IBuffer> data;
    };
    // By output kind, then by continuity counter (four bits).
    static constexpr size_t kContinuityCounterValues = 16;
    std::array<std::array<GeneratedPmt, kContinuityCounterValues>, 2> generatedPmts_;
};

}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
