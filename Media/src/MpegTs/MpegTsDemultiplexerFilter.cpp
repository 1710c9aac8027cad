/*
 * Splits an MPEG-TS stream into video, audio and SCTE-35 payloads, each numbered by its own
 * sequence counter. ApplyFilter is the entry point: it copies control payloads and PATs to the
 * registered streams, replaces a PMT with a generated one per stream, and forwards elementary
 * stream packets by PID. The PIDs are learned from the PMT, so elementary stream packets that come
 * before it are dropped. Video or audio must be registered first, because otherwise transport
 * packets are dropped unparsed and their tables are lost too.
 */
#include "Media/MpegTs/MpegTsDemultiplexerFilter.h"

#include "Media/MpegTs/PacketFactory.h"
#include "Media/MpegTs/PacketHelper.h"
#include "Media/MpegTs/Parsing/Packet.h"
#include "Media/MpegTs/Parsing/PacketReader.h"
#include "Media/MpegTs/PsiTracker.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/System/Checks.h"
#include "Common/System/InputDropCounter.h"
#include "Pipeline/Control/ControlPayloadInfo.h"
#include "Pipeline/ControlPacketFactory.h"
#include "Pipeline/MediaProtocol.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadRewriter.h"

#include <chrono>
#include <ostream>

namespace tavrin {
namespace media {
namespace mpegts {

namespace {

using parsing::psi::pmt::ElementaryStream;

constexpr std::chrono::seconds kMpegTsDemultiplexerFilterLogInterval{2};
// Written as single characters so that the array has four bytes and no terminating zero;
// HasCueiRegistration compares whole descriptor bodies with it.
constexpr uint8_t kCueiFormatIdentifier[] = {'C', 'U', 'E', 'I'};

// What a payload prints as in the log lines; a missing one prints as "NULL".
struct Printed {
    // A reference, not a copy, so a Printed must not outlive the payload pointer it was made from.
    // The log lines build it as a temporary.
    const std::shared_ptr<pipeline::Payload>& payload;
};

std::ostream& operator<<(std::ostream& stream, const Printed& printed) {
    if (!printed.payload) {
        return stream << "NULL";
    }
    return stream << *printed.payload;
}

std::ostream& operator<<(std::ostream& stream, const boost::optional<pipeline::PayloadIdentifier>& identifier) {
    return identifier ? stream << *identifier : stream << "N/A";
}

std::ostream& operator<<(std::ostream& stream, const boost::optional<uint16_t>& pid) {
    return pid ? stream << *pid : stream << "N/A";
}

// Tells whether the PMT's program descriptors include a registration descriptor whose body is
// exactly these four bytes; a longer body that merely starts with them does not match. Several
// registration descriptors may be present, and one match is enough. Without it the SCTE-35 entry
// of the table is ignored.
bool HasCueiRegistration(const parsing::psi::ProgramSpecificInformation& section) {
    if (!section.pmtProgramInformation) {
        return false;
    }
    const auto& descriptors = *section.pmtProgramInformation->GetDescriptors();
    const auto found = descriptors.find(parsing::psi::pmt::ProgramDescriptorTag::kRegistrationDescriptor);
    if (found == descriptors.end()) {
        return false;
    }
    for (const auto& body : found->second) {
        if (body == std::vector<uint8_t>(std::begin(kCueiFormatIdentifier), std::end(kCueiFormatIdentifier))) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Cue packets go out under this fixed identifier, whereas video and audio use registered ones. A
// registered identifier with the same value could not be told apart from it downstream.
const pipeline::PayloadIdentifier MpegTsDemultiplexerFilter::kScte35PayloadIdentifier{200};

// The PSI tracker is created here and not passed in, so the table state belongs to this filter
// alone. One filter therefore has to see the tables and the elementary stream packets of the same
// transport stream.
MpegTsDemultiplexerFilter::MpegTsDemultiplexerFilter(
    const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
    const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
    const std::shared_ptr<const pipeline::ControlPacketFactory>& controlPacketFactory,
    const std::shared_ptr<parsing::PacketReader>& packetReader, const std::shared_ptr<logging::Logger>& logger,
    bool threadAsserterEnabled)
    : bufferFactory_(bufferFactory),
      payloadFactory_(payloadFactory),
      controlPacketFactory_(controlPacketFactory),
      packetReader_(packetReader),
      psiTracker_(std::make_shared<PsiTracker>(logger)),
      logger_(logger),
      threadAsserterEnabled_(threadAsserterEnabled) {}

// Until this is called, video packets and the video copies of tables and control payloads are not
// sent. A later call replaces the identifier, while the sequence counter runs on.
void MpegTsDemultiplexerFilter::RegisterVideoPayloadIdentifier(const pipeline::PayloadIdentifier& identifier) {
    registeredVideoPayloadIdentifier_ = identifier;
}

void MpegTsDemultiplexerFilter::RegisterAudioPayloadIdentifier(const pipeline::PayloadIdentifier& identifier) {
    registeredAudioPayloadIdentifier_ = identifier;
}

void MpegTsDemultiplexerFilter::Print(std::ostream* stream) const {
    *stream << "MpegTsDemultiplexerFilter[registeredVideoPayloadIdentifier=" << registeredVideoPayloadIdentifier_
            << ",registeredAudioPayloadIdentifier=" << registeredAudioPayloadIdentifier_
            << ",parsedVideoPacketId=" << parsedVideoPacketId_.value
            << ",parsedAudioPacketId=" << parsedAudioPacketId_.value
            << ",parsedScte35PacketId=" << parsedScte35PacketId_.value
            << ",threadAsserterEnabled=" << (threadAsserterEnabled_ ? 1 : 0) << "]";
}

// Leaves the media type alone, which suits control payloads: they have to remain control payloads
// on both streams.
std::shared_ptr<pipeline::Payload> MpegTsDemultiplexerFilter::CreateUpdatedPayload(
    pipeline::SharedPayloadFlow payload, const pipeline::PayloadIdentifier& identifier, uint64_t sequenceNumber) {
    return pipeline::PayloadBuilder(payload)
        .WithPayloadIdentifier(identifier)
        .WithSequenceNumber(sequenceNumber)
        .BuildPayloadWithMoving();
}

std::shared_ptr<pipeline::Payload> MpegTsDemultiplexerFilter::CreateUpdatedPayload(
    pipeline::SharedPayloadFlow payload, pipeline::MediaType mediaType, const pipeline::PayloadIdentifier& identifier,
    uint64_t sequenceNumber) {
    return pipeline::PayloadBuilder(payload)
        .WithMediaType(mediaType)
        .WithPayloadIdentifier(identifier)
        .WithSequenceNumber(sequenceNumber)
        .BuildPayloadWithMoving();
}

// Changes the payload in place where the rewriter permits it and otherwise builds a new one. As
// the caller's payload may be altered, this suits packets with a single destination; PATs and
// control payloads, which may go to two streams, use CreateUpdatedPayload instead.
void MpegTsDemultiplexerFilter::SendUpdatedPayload(pipeline::SharedPayloadFlow payload, pipeline::MediaType mediaType,
                                                   const pipeline::PayloadIdentifier& identifier,
                                                   uint64_t sequenceNumber,
                                                   const pipeline::SharedPayloadSinkHandler& sink) {
    if (!pipeline::PayloadRewriter::CanRewrite(payload)) {
        sink(CreateUpdatedPayload(payload, mediaType, identifier, sequenceNumber));
        return;
    }
    // The stages after this one are not known to pass it on untouched: the hand-over ends here.
    pipeline::PayloadRewriter(payload)
        .WithMediaType(mediaType)
        .WithPayloadIdentifier(identifier)
        .WithSequenceNumber(sequenceNumber)
        .WithoutHandOver();
    sink(payload);
}

// Handles one payload and calls the sink zero or more times before returning. The order of the
// tests matters: control payloads leave before the protocol check, and cue packets leave before
// the parser sees them.
void MpegTsDemultiplexerFilter::ApplyFilter(pipeline::SharedPayloadFlow payload,
                                            const pipeline::SharedPayloadSinkHandler& sink) {
    if (threadAsserterEnabled_) {
        TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
        // The last packet of a segment is still checked against the current thread. The reset
        // comes after that check, so the next segment may arrive on another thread.
        if (payload->GetExtendedMarker() == pipeline::ExtendedMediaMarker::kLastPacketInSegment) {
            TAVRIN_LOG_THROTTLED_SITE(logger_, Info, kMpegTsDemultiplexerFilterLogInterval)
                << "[" << *this << "]: Received last packet in segment, resetting thread asserter";
            threadAsserter_.ResetThread();
        }
    }
    if (payload->GetMediaType() == pipeline::MediaType::kControl) {
        if (registeredVideoPayloadIdentifier_) {
            // Until a video elementary stream packet has been forwarded, a request to create the
            // video pipeline goes ahead of the control payload, so that it exists when the payload
            // gets there. The flag is not set here, so every control payload that comes earlier
            // repeats the request.
            if (!videoElementaryStreamSeen_) {
                sink(controlPacketFactory_->CreatePacket(
                    pipeline::control::ControlPayloadInfo(
                        pipeline::control::ControlPayloadType::kMpegTsCreateVideoDynamicPipeline,
                        registeredVideoPayloadIdentifier_->GetValue()),
                    pipeline::PayloadIdentifier(0)));
            }
            sink(CreateUpdatedPayload(payload, *registeredVideoPayloadIdentifier_, videoSequenceNumber_++));
        }
        if (registeredAudioPayloadIdentifier_) {
            // Same rule as for video, with its own flag: a stream that has video but no audio
            // packets keeps sending the audio request.
            if (!audioElementaryStreamSeen_) {
                sink(controlPacketFactory_->CreatePacket(
                    pipeline::control::ControlPayloadInfo(
                        pipeline::control::ControlPayloadType::kMpegTsCreateAudioDynamicPipeline,
                        registeredAudioPayloadIdentifier_->GetValue()),
                    pipeline::PayloadIdentifier(0)));
            }
            sink(CreateUpdatedPayload(payload, *registeredAudioPayloadIdentifier_, audioSequenceNumber_++));
        }
        // With neither identifier registered, a control payload ends here without reaching the
        // sink.
        return;
    }
    if (payload->GetMediaProtocol() != pipeline::MediaProtocol::kMp2t) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, kMpegTsDemultiplexerFilterLogInterval)
            << "[" << *this << "]: Unsupported media protocol, payload [" << Printed{payload} << "]";
        return;
    }
    // Returns before the parser runs, so a PAT or PMT received before registration leaves no trace
    // in psiTracker_. The PIDs are then learned from the next tables.
    if (!registeredVideoPayloadIdentifier_ && !registeredAudioPayloadIdentifier_) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, kMpegTsDemultiplexerFilterLogInterval)
            << "[" << *this << "]: Both video & audio payload identifiers are not registered";
        return;
    }
    const std::shared_ptr<const memory::IBuffer>& data = payload->GetMediaData();
    // An SCTE-35 cue is a section on an elementary stream PID, which the reader would take for the start
    // of a PES packet and refuse: its packets go out by their PID alone.
    if (parsedScte35PacketId_.value && data->GetSize() == parsing::PacketReader::kPacketSize &&
        data->GetUInt8(0) == parsing::PacketReader::kSyncByte &&
        (data->GetUInt16(1) & 0x1FFF) == *parsedScte35PacketId_.value) {
        SendUpdatedPayload(payload, pipeline::MediaType::kAdMarker, kScte35PayloadIdentifier, scte35SequenceNumber_++,
                           sink);
        return;
    }
    // The same tracker is passed to every parse, and the PMT path later asks it which program a
    // PID belongs to.
    const boost::optional<parsing::Packet> packet = packetReader_->TryParseHeaders(*data, *psiTracker_, boost::none);
    if (!packet) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Info, kMpegTsDemultiplexerFilterLogInterval)
            << "[" << *this << "]: Unable to parse MPEG-TS payload: [" << Printed{payload} << "]";
        return;
    }
    switch (packet->packetType) {
        case PacketType::kProgramSpecificInformation: {
            const parsing::psi::TableId tableId = packet->programSpecificInformation->tableId;
            if (tableId == parsing::psi::TableId::kProgramMapTable) {
                ProcessProgramMappingTablePacket(*packet, payload, sink);
            } else if (tableId == parsing::psi::TableId::kProgramAssociationTable) {
                // The PAT may go to both streams, so each gets its own payload with its own media
                // type and sequence number. The table data itself is not changed.
                if (registeredVideoPayloadIdentifier_) {
                    sink(CreateUpdatedPayload(payload, pipeline::MediaType::kVideo, *registeredVideoPayloadIdentifier_,
                                              videoSequenceNumber_++));
                }
                if (registeredAudioPayloadIdentifier_) {
                    sink(CreateUpdatedPayload(payload, pipeline::MediaType::kAudio, *registeredAudioPayloadIdentifier_,
                                              audioSequenceNumber_++));
                }
            } else {
                // Tables other than PAT and PMT are not forwarded to either stream.
                TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, kMpegTsDemultiplexerFilterLogInterval)
                    << "[" << *this << "]: Skipping unsupported PSI table type [" << tableId << "], full payload ["
                    << Printed{payload} << "]";
            }
            return;
        }
        case PacketType::kElementaryStream:
            ProcessElementaryStreamPacket(*packet, payload, sink);
            return;
        default:
            TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, kMpegTsDemultiplexerFilterLogInterval)
                << "[" << *this << "]: Unhandled MPEG-TS packet type: [" << packet->packetType << "], full payload ["
                << Printed{payload} << "]";
            return;
    }
}

// Stores the PID in the slot and logs when it is new or has changed; a repeated PMT with the same
// PID logs nothing. Each slot has separate throttles for the two messages, so one stream's lines
// do not suppress another's.
void MpegTsDemultiplexerFilter::SetParsedPacketId(ParsedPacketId* slot, uint8_t streamType, uint16_t pid) {
    const auto name = static_cast<ElementaryStream>(streamType);
    if (!slot->value) {
        // Used as a loop so that the message is composed only if the throttle lets the line pass;
        // Push in the loop header sends it.
        for (logging::LogStatement line(*logger_, logging::LogLevel::Info, slot->setThrottle.Pass()); line;
             line.Push()) {
            line.Stream() << "[" << *this << "]: Set new parsed MPEG-TS packet ID value of [" << name << "] to [" << pid
                          << "]";
        }
    } else if (*slot->value != pid) {
        for (logging::LogStatement line(*logger_, logging::LogLevel::Info, slot->replaceThrottle.Pass()); line;
             line.Push()) {
            line.Stream() << "[" << *this << "]: Replacing parsed MPEG-TS packet ID value of [" << name << "] from ["
                          << *slot->value << "] to [" << pid << "]";
        }
    }
    // Assigned last, because the replacement message prints the old value.
    slot->value = pid;
}

// Updates the known PIDs from the table and then sends each registered stream a PMT of its own.
// The incoming PMT is not forwarded.
void MpegTsDemultiplexerFilter::ProcessProgramMappingTablePacket(const parsing::Packet& packet,
                                                                 pipeline::SharedPayloadFlow payload,
                                                                 const pipeline::SharedPayloadSinkHandler& sink) {
    const parsing::psi::ProgramSpecificInformation& section = *packet.programSpecificInformation;
    // A PMT without a descriptor list changes nothing, so PIDs learned earlier stay valid. This
    // differs from a list that is present but empty, which clears them below.
    if (!section.pmtElementaryStreamDescriptors) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, kMpegTsDemultiplexerFilterLogInterval)
            << "[" << *this
            << "]: Skipping PMT processing due to missing pmtElementaryStreamDescriptors, full payload ["
            << Printed{payload} << "]";
        return;
    }
    if (section.pmtTableHeader) {
        // Remembered for ProcessElementaryStreamPacket, which accepts a clock discontinuity on
        // this PID only. It is updated even when the stream list turns out to be empty.
        programClockReferencePacketId_ = section.pmtTableHeader->GetPcrSynchronizationPacketId();
    }
    if (section.pmtElementaryStreamDescriptors->empty()) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, kMpegTsDemultiplexerFilterLogInterval)
            << "[" << *this << "]: PMT table is empty, all elementary stream packets will be ignored";
        // With video and audio cleared, later elementary stream packets are dropped until another
        // PMT names a PID. The PMT generation below is skipped as well.
        parsedVideoPacketId_.value.reset();
        parsedAudioPacketId_.value.reset();
        parsedScte35PacketId_.value.reset();
        return;
    }
    // A stream that the table does not list keeps its earlier PID. If two entries share a type,
    // the later one wins.
    for (const auto& descriptor : *section.pmtElementaryStreamDescriptors) {
        const auto type = static_cast<uint8_t>(descriptor.elementaryStream);
        // Every case that leaves the switch by break has set the slot; the others continue with
        // the next descriptor, so the pointer is not null at the call below.
        ParsedPacketId* slot = nullptr;
        switch (descriptor.elementaryStream) {
            case ElementaryStream::kScte35:
                if (!HasCueiRegistration(section)) {
                    TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, kMpegTsDemultiplexerFilterLogInterval)
                        << "SCTE35 elementary stream found. However, PMT lacks proper registration descriptor for it";
                    continue;
                }
                slot = &parsedScte35PacketId_;
                break;
            case ElementaryStream::kH264:
                slot = &parsedVideoPacketId_;
                break;
            case ElementaryStream::kAdtsAac:
                slot = &parsedAudioPacketId_;
                break;
            case ElementaryStream::kReservedUndefined:
            case ElementaryStream::kVp8:
            case ElementaryStream::kOpus:
                TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, kMpegTsDemultiplexerFilterLogInterval)
                    << "[" << *this
                    << "]: Skipping Elementary Stream Descriptor processing: unsupported elementary stream type ["
                    << descriptor.elementaryStream << "]";
                continue;
            default:
                TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, kMpegTsDemultiplexerFilterLogInterval)
                    << "[" << *this
                    << "]: Skipping Elementary Stream Descriptor processing: unexpected elementary stream type ["
                    << static_cast<int>(type) << "]";
                // Cast to int because a uint8_t would be printed as a character.
                continue;
        }
        SetParsedPacketId(slot, type, descriptor.GetPacketId());
    }
    // Runs after the loop, so the generated tables use the final PIDs whatever the order of the
    // descriptors. They take over the continuity counter of the incoming PMT packet, so the
    // sequence seen downstream follows the source.
    const uint8_t continuityCounter = packet.header.continuityCounter;
    if (registeredVideoPayloadIdentifier_ && parsedVideoPacketId_.value) {
        TryCreateAndSendGeneratedPmtPacket(PmtPacketType::kVideo, continuityCounter, payload, sink);
    }
    if (registeredAudioPayloadIdentifier_ && parsedAudioPacketId_.value) {
        TryCreateAndSendGeneratedPmtPacket(PmtPacketType::kAudio, continuityCounter, payload, sink);
    }
}

// Sends one stream a PMT that names its own PID and no other, so that a video pipeline is not told
// about audio and the reverse. The caller must have checked that both the PID and the identifier
// are set; the checks below enforce that.
void MpegTsDemultiplexerFilter::TryCreateAndSendGeneratedPmtPacket(PmtPacketType type, uint8_t continuityCounter,
                                                                   pipeline::SharedPayloadFlow payload,
                                                                   const pipeline::SharedPayloadSinkHandler& sink) {
    const bool video = type == PmtPacketType::kVideo;
    const boost::optional<uint16_t>& pid = video ? parsedVideoPacketId_.value : parsedAudioPacketId_.value;
    const boost::optional<pipeline::PayloadIdentifier>& identifier =
        video ? registeredVideoPayloadIdentifier_ : registeredAudioPayloadIdentifier_;
    if (video) {
        TAVRIN_CHECK(pid, "parsedVideoPacketId_ must be set");
        TAVRIN_CHECK(identifier, "registeredVideoPayloadIdentifier_ must be set");
    } else {
        TAVRIN_CHECK(pid, "parsedAudioPacketId_ must be set");
        TAVRIN_CHECK(identifier, "registeredAudioPayloadIdentifier_ must be set");
    }
    const uint64_t sequenceNumber = video ? videoSequenceNumber_++ : audioSequenceNumber_++;
    // The program is looked up by the stream's PID. If the tracker knows no program with it, no
    // PMT is sent and nothing is logged.
    const boost::optional<uint16_t> program = psiTracker_->GetProgramNumberContainingElementaryStreamPid(*pid);
    if (!program) {
        return;
    }
    const uint16_t programMapPid = psiTracker_->TryGetProgramMapPacketId(*program).value_or(0);
    std::shared_ptr<const memory::IBuffer> data = GetGeneratedPmtData(type, continuityCounter, programMapPid, *pid);
    if (!data) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, kMpegTsDemultiplexerFilterLogInterval)
            << "[" << *this << "]: Skipping sending generated PMT: payload media data was not created";
        return;
    }
    // The incoming payload serves as the template, so properties not set here come from the
    // original PMT payload while its bytes are replaced.
    sink(pipeline::PayloadBuilder(payload)
             .WithMediaType(video ? pipeline::MediaType::kVideo : pipeline::MediaType::kAudio)
             .WithPayloadIdentifier(*identifier)
             .WithSequenceNumber(sequenceNumber)
             .WithMediaData(std::move(data))
             .BuildPayloadWithMoving());
}

// Returns the serialized PMT from a cache with one entry per stream type and continuity counter
// value, since a stream repeats its PMT and only the counter differs. Callers share the buffer, so
// it must not be written to.
std::shared_ptr<const memory::IBuffer> MpegTsDemultiplexerFilter::GetGeneratedPmtData(PmtPacketType type,
                                                                                      uint8_t continuityCounter,
                                                                                      uint16_t programMapPid,
                                                                                      uint16_t pid) {
    const bool video = type == PmtPacketType::kVideo;
    GeneratedPmt& kept = generatedPmts_[video ? 0 : 1][continuityCounter % kContinuityCounterValues];
    // Both PIDs have to match: if the video PID moves from 257 to 258, each video entry is rebuilt
    // the next time its counter value comes up.
    if (kept.data != nullptr && kept.programMapPid == programMapPid && kept.pid == pid) {
        return kept.data;
    }
    const parsing::Packet pmt = PacketFactory::CreatePmtPacket(
        continuityCounter, programMapPid, pid, video ? ElementaryStream::kH264 : ElementaryStream::kAdtsAac);
    boost::optional<std::shared_ptr<memory::Buffer>> data =
        PacketHelper::TryCreatePayloadMediaData(pmt, bufferFactory_);
    // On failure the entry keeps its earlier contents, which the PID comparison still guards, and
    // the caller skips the send.
    if (!data) {
        return nullptr;
    }
    kept.programMapPid = programMapPid;
    kept.pid = pid;
    // A new buffer replaces the old one instead of overwriting it, so payloads already sent keep
    // their bytes.
    kept.data = std::move(*data);
    return kept.data;
}

// Announces a clock discontinuity if there is one, then forwards the packet to the stream its PID
// belongs to. Forwarding is the last step because it may alter the payload in place.
void MpegTsDemultiplexerFilter::ProcessElementaryStreamPacket(const parsing::Packet& packet,
                                                              pipeline::SharedPayloadFlow payload,
                                                              const pipeline::SharedPayloadSinkHandler& sink) {
    const uint16_t pid = packet.header.packetId;
    // A known SCTE-35 PID alone does not satisfy this test; one of the other two is required.
    if (!parsedVideoPacketId_.value && !parsedAudioPacketId_.value) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, kMpegTsDemultiplexerFilterLogInterval)
            << "[" << *this
            << "]: No registered video & audio MPEG-TS packet IDs. This probably means that we have not received a "
               "MPEG-TS PMT packet yet";
        return;
    }
    // All conditions are needed: the flag matters on the PID that carries the clock, and the new
    // time can be read only if the packet includes a clock reference. The control packet goes out
    // before the packet itself, so the stages downstream learn of the new time sequence first.
    if (programClockReferencePacketId_ == pid && packet.adaptationField &&
        packet.adaptationField->header.discontinuityIndicator && packet.adaptationField->programClockReference) {
        const auto start = controlPacketFactory_->CreatePacket(
            pipeline::control::ControlPayloadInfo(pipeline::control::ControlPayloadType::kTimeStampSequenceStart),
            pipeline::PayloadIdentifier(0));
        // The clock reference base has 33 bits and an RTP time stamp 32, so the top bit is cut
        // off: 0x100000005 becomes 5.
        sink(pipeline::PayloadBuilder(start)
                 .WithRtpTimeStamp(packet.adaptationField->programClockReference->GetBase() & 0xFFFFFFFFu)
                 .BuildPayloadWithMoving());
    }
    if (packet.header.payloadUnitStartIndicator &&
        !(packet.packetizedElementaryStreamPacket && packet.packetizedElementaryStreamPacket->presentationTimestamp)) {
        // Passed on: the depacketizer counts the unit it drops for it.
        TAVRIN_DROP_DETAIL() << "First packet doesn't have a timestamp.";
    }
    // An unset PID equals no packet's PID, so the comparison needs no separate test. If video and
    // audio had the same PID, the packet would count as video.
    if (pid == parsedVideoPacketId_.value) {
        if (registeredVideoPayloadIdentifier_) {
            // Set only once a packet is really forwarded; from then on control payloads no longer
            // ask for the video pipeline to be created.
            videoElementaryStreamSeen_ = true;
            SendUpdatedPayload(payload, pipeline::MediaType::kVideo, *registeredVideoPayloadIdentifier_,
                               videoSequenceNumber_++, sink);
        }
    } else if (pid == parsedAudioPacketId_.value) {
        // A packet on a known PID whose stream is not registered is dropped without a log line;
        // the warning below is for unknown PIDs.
        if (registeredAudioPayloadIdentifier_) {
            audioElementaryStreamSeen_ = true;
            SendUpdatedPayload(payload, pipeline::MediaType::kAudio, *registeredAudioPayloadIdentifier_,
                               audioSequenceNumber_++, sink);
        }
    } else if (pid == parsedScte35PacketId_.value) {
        // Reached by cue packets that did not pass the size and sync byte test in ApplyFilter but
        // were still parsed. They share its sequence counter, so the numbering stays continuous
        // across both paths.
        SendUpdatedPayload(payload, pipeline::MediaType::kAdMarker, kScte35PayloadIdentifier, scte35SequenceNumber_++,
                           sink);
    } else {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, kMpegTsDemultiplexerFilterLogInterval)
            << "[" << *this << "]: Unexpected MPEG-TS packet ID [" << pid << "], full payload [" << Printed{payload}
            << "]";
    }
}

}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
