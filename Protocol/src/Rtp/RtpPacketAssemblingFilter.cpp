/*
 * Turns each RTP or SRTP payload into a finished packet in one buffer, the line. ApplyFilter
 * copies the payload behind a reserved header space, adding a RED block header where wanted,
 * encrypts in place, writes the header in clear and appends the authentication tag. The tag comes
 * last because it covers the header and the encrypted payload. TryEncrypt and TryTag work on the
 * same line with the same packet index and keychain, and without a keychain neither runs. Other
 * containers go straight to the sink, and a failed step drops the packet. The cryptographer and a
 * spare payload object are kept between packets.
 */
#include "Rtp/RtpPacketAssemblingFilter.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Memory/Buffer2View.h"
#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/System/Checks.h"
#include "Pipeline/PayloadDeriver.h"
#include "Pipeline/PayloadInfo.h"
#include "Pipeline/PayloadRewriter.h"
#include "Protocol/Rtp/Parsing/RtpContributingSources.h"
#include "Protocol/Rtp/Parsing/RtpHeader.h"
#include "Protocol/Rtp/Parsing/RtpSsrc.h"
#include "Rtp/AuthenticationTaggingRtpStreamDestination.h"
#include "Rtp/RtpAssemblyLineCreatingFilter.h"
#include "Rtp/RtpAssemblyLineUtilities.h"
#include "Rtp/RtpHeaderFromPayload.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace {

using Line = RtpAssemblyLineCreatingFilter;

// Spacing of the throttled warning about missing tag room, so that a run of dropped packets does
// not flood the log.
constexpr std::chrono::seconds kLineInterval(5);

// The bytes [offset, offset + length) of the buffer when they lie in its first fragment, else null.
uint8_t* FirstFragmentBytes(const memory::Buffer2& buffer, size_t offset, size_t length) {
    // The length is compared with what is left after offset, so offset + length is never formed
    // and cannot overflow. The offset test must come first, or the subtraction could wrap. In a
    // fragment of 100 bytes, offset 98 with length 2 fits, and with length 3 gives null.
    const memory::BufferFragment& first = buffer.GetFragment(0);
    return first.IsInUse() && offset <= first.size && length <= first.size - offset ? first.GetBytes() + offset
                                                                                    : nullptr;
}

// Copies length bytes of source from sourceOffset to offset of the line, within its current length.
void CopyInto(memory::Buffer2* line, size_t offset, const memory::Buffer2& source, size_t sourceOffset, size_t length) {
    // Lets callers pass an empty part whose offset lies at the very end of the line.
    if (length == 0) {
        return;
    }
    // The quick way, when the target bytes lie together in the first fragment; the source may
    // still be split, as ReadBytes gathers it. Otherwise the copy goes view to view.
    if (uint8_t* to = FirstFragmentBytes(*line, offset, length)) {
        memory::Buffer2ViewAccessor::ReadBytes(memory::Buffer2View<const uint8_t*>(source), to, sourceOffset, length);
        return;
    }
    memory::Buffer2ViewAccessor::WriteBytes(memory::Buffer2View<uint8_t*>(*line), offset,
                                            memory::Buffer2View<const uint8_t*>(source), sourceOffset, length);
}

}  // namespace

// The keychain may be null, which turns off encryption, tagging and the room asked for a tag; the
// cryptographer factory, tag calculator and rollover counter are used only with one. A null
// redConversion turns off RED wrapping. The buffer factory serves just the lines too big for
// smallLines_ and largeLines_.
RtpPacketAssemblingFilter::RtpPacketAssemblingFilter(
    std::shared_ptr<const memory::BufferFactory> bufferFactory, size_t additionalBufferSize,
    std::shared_ptr<const parsing::IRtpMessageWriter> messageWriter, std::shared_ptr<RtpKeychain> keychain,
    std::shared_ptr<const RtpPayloadCryptographerFactory> cryptographerFactory,
    std::shared_ptr<const RtpAuthenticationTagCalculator> tagCalculator,
    std::shared_ptr<const RtpRolloverCounter> rolloverCounter, std::shared_ptr<logging::Logger> logger,
    std::shared_ptr<const RedConversionFilter> redConversion)
    : bufferFactory_(std::move(bufferFactory)),
      additionalBufferSize_(additionalBufferSize),
      messageWriter_(std::move(messageWriter)),
      keychain_(std::move(keychain)),
      cryptographerFactory_(std::move(cryptographerFactory)),
      tagCalculator_(std::move(tagCalculator)),
      rolloverCounter_(std::move(rolloverCounter)),
      logger_(std::move(logger)),
      redConversion_(std::move(redConversion)),
      smallLines_(Line::kSmallLineCapacity, Line::kKeptLineBytes),
      largeLines_(Line::kLargeLineCapacity, Line::kKeptLineBytes) {}

void RtpPacketAssemblingFilter::Print(std::ostream* stream) const {
    *stream << "RtpPacketAssemblingFilter[additionalBufferSize=" << additionalBufferSize_
            << ", srtp=" << (keychain_ != nullptr) << "]";
}

// With a keychain the answer is the longest tag length, whatever the profile, which may still be
// undetermined at this time.
size_t RtpPacketAssemblingFilter::GetPotentialSizeAddedToContainer() const {
    return keychain_ != nullptr ? AuthenticationTaggingRtpStreamDestination::GetLongestTagLength() : 0;
}

// The room picks the capacity, and size is the length the line starts with. They differ so that a
// tag can be appended later without another buffer. A room of exactly kSmallLineCapacity still
// gets a small line.
memory::Buffer2 RtpPacketAssemblingFilter::CreateLine(size_t room, size_t size) const {
    if (room <= Line::kSmallLineCapacity) {
        return smallLines_.CreateBuffer2(size);
    }
    if (room <= Line::kLargeLineCapacity) {
        return largeLines_.CreateBuffer2(size);
    }
    return bufferFactory_->CreateBuffer2(size, bufferFactory_->CalculateBufferCapacity(room));
}

// Puts the rollover count above the sequence number, as the SRTP packet index wants it: with a
// width of 16, count 2 and number 5 give 2 * 65536 + 5 = 131077. The mask keeps higher bits of the
// number out of the count. The counter is just read, so it must already stand at this packet's
// count.
uint64_t RtpPacketAssemblingFilter::PacketIndex(const pipeline::Payload& packet) const {
    return (uint64_t{rolloverCounter_->GetRolloverCount()} << rolloverCounter_->GetSequenceNumberWidth()) |
           (packet.GetSequenceNumber() & 0xffff);
}

const memory::Buffer2& RtpPacketAssemblingFilter::GetSessionKey(RtpKeychain::Label label, uint64_t packetIndex) {
    keychain_->EnsureCalculatorIsInitialized();
    // New keys are requested only when the packet's batch lies beyond the current one. With a
    // shift of 4, index 35 is in batch 2, so they are requested while the current batch is 0 or 1.
    // An index from an earlier batch requests nothing.
    if ((packetIndex >> keychain_->GetBatchShiftAmount()) > keychain_->GetCurrentBatchIndex()) {
        keychain_->RequestNewKeys(packetIndex);
    }
    return keychain_->GetCryptoKeyWithSequenceNumber(label, packetIndex);
}

void RtpPacketAssemblingFilter::ApplyFilter(pipeline::PayloadContainer&& container,
                                            const pipeline::MediaSinkHandler2<pipeline::PayloadContainer&&>& sink) {
    // Has to come first, because the RTP info is read below without another test. A container with
    // no payload still reaches the sink.
    if (container.payload == nullptr || !RtpAssemblyLineUtilities::IsRtpOrSrtp(container.payload->GetMediaType())) {
        sink(std::move(container));
        return;
    }
    // Taken from the container, which goes on no further: read here, never shared again.
    std::shared_ptr<const pipeline::Payload> packet = std::move(container.payload);
    const pipeline::MediaType packetType = packet->GetMediaType();
    const pipeline::rtp::RtpPayloadInfo& packetInfo = packet->GetPayloadInfo().GetRtpInfo();
    const memory::Buffer2& source = packet->GetBuffer2();
    // A count above 15 cannot be written in the header's four bits; the header space never holds more.
    const uint8_t sourceCount =
        std::min<uint8_t>(packetInfo.contributingSrcCount, pipeline::rtp::RtpPayloadInfo::kMaximumContributingSources);
    const size_t headerSpace = Line::kFixedHeaderSize + 4 * size_t{sourceCount};
    const size_t sourceSize = source.GetTotalSize();
    // A RED payload's data: the source's up to its header extension (cut), the block header (the
    // source's payload type), the rest of the source.
    uint8_t redType = 0;
    const bool red = redConversion_ != nullptr && redConversion_->WrapsInRed(*packet, &redType);
    const size_t cut = red ? std::min<size_t>(packetInfo.extensionHeaderSize, sourceSize) : sourceSize;
    const size_t dataSize = red ? sourceSize + 1 : sourceSize;
    // The data behind its own header, up to its footer, goes behind the header space.
    const size_t start = std::min<size_t>(packetInfo.headerSize, dataSize);
    // A footer longer than the data gives 0 instead of wrapping, and an end before start gives an
    // empty payload. With 50 bytes of data, a header of 12 and a footer of 10, the bytes from 12
    // up to 40 are kept, 28 in all.
    const size_t end = dataSize >= packetInfo.footerSize ? dataSize - packetInfo.footerSize : 0;
    const size_t length = end < start ? 0 : end - start;
    // The room is reckoned from the whole data size, not from the shorter length kept, plus the
    // additional size. The tag appended at the end has to fit in it.
    memory::Buffer2 line = CreateLine(headerSpace + dataSize + additionalBufferSize_, headerSpace + length);
    // Example with RED, no own header or footer, 100 source bytes and an extension of 8: the data
    // size is 101, the first copy takes 8 bytes, the block header goes to position 8, and the last
    // copy takes the 92 source bytes from 8 on.
    if (start < end) {
        // Data positions below the cut are the source's own; those above it are one behind.
        const size_t head = start < cut ? std::min(end, cut) - start : 0;
        CopyInto(&line, headerSpace, source, start, head);
        size_t at = start + head;
        // The block header is written just when the first copy has stopped exactly at the cut and
        // data is still to come.
        if (red && at == cut && at < end) {
            const uint8_t blockHeader = packetInfo.type;
            uint8_t* bytes = FirstFragmentBytes(line, headerSpace + head, 1);
            if (bytes != nullptr) {
                *bytes = blockHeader;
            } else {
                memory::Buffer2ViewAccessor::WriteBytes(memory::Buffer2View<uint8_t*>(line), headerSpace + head,
                                                        &blockHeader, 1);
            }
            ++at;
        }
        // Without RED the first copy has already reached the end, so this one is empty.
        CopyInto(&line, headerSpace + (at - start), source, at - (red && at > cut ? 1 : 0), end - at);
    }
    // The footer size is not taken over, because the source's footer was left out of the copy; it
    // is set below if a tag is appended.
    pipeline::rtp::RtpPayloadInfo info;
    info.type = red ? redType : packetInfo.type;
    info.contributingSrcCount = sourceCount;
    info.contributingSrcs = packetInfo.contributingSrcs;
    info.headerSize = static_cast<uint32_t>(headerSpace);
    info.extensionHeaderSize = packetInfo.extensionHeaderSize;
    info.padding = packetInfo.padding;

    pipeline::MediaType mediaType = packetType;
    // A packet that arrives as SRTP is not encrypted a second time, but it still gets a new header
    // and goes through TryTag below.
    if (keychain_ != nullptr && packetType == pipeline::MediaType::kRtp) {
        if (!TryEncrypt(*packet, info, &line)) {
            return;
        }
        mediaType = pipeline::MediaType::kSrtp;
    }

    // The header travels in clear. The writer sees only the header space, so a header longer than it
    // overwrites no payload byte (it then writes nothing and the check below fails).
    parsing::RtpHeader header;
    parsing::RtpContributingSources sources;
    RtpHeaderFromPayload::Fill(*packet, info, &header, &sources);
    const memory::Buffer2View<uint8_t*> whole(line);
    const size_t written = messageWriter_->WriteHeaderToBuffer(
        whole.Slice(0, std::min<size_t>(headerSpace, whole.GetSize())), header, sources);
    if (written != headerSpace) {
        // A send-path check drops the packet and goes on: a header that does not fill its space
        // would put a broken packet on the wire.
        TAVRIN_DEBUG_ASSERT(false, "Error with writing header - header size ["
                                       << written << "] doesn't match the allocated space [" << headerSpace << "]");
        return;
    }

    // The info's kind is the media type the packet had when its last info was set.
    pipeline::MediaType infoType = packetType;
    if (keychain_ != nullptr) {
        size_t tagLength = 0;
        if (!TryTag(*packet, &line, &tagLength)) {
            return;
        }
        // Without a tag the info keeps the incoming kind: a packet encrypted here under a profile
        // with no tag leaves as SRTP with an info of kind RTP.
        if (tagLength != 0) {
            info.footerSize = static_cast<uint32_t>(tagLength);
            infoType = mediaType;
        }
    }

    pipeline::PayloadContainer out;
    // Taking the spare leaves spare_ empty while the sink runs, so a payload on its way is not
    // also the one waiting for reuse.
    if (spare_ != nullptr && pipeline::PayloadRewriter::CanRewrite(spare_)) {
        out.payload = std::move(spare_);
        pipeline::PayloadRewriter(out.payload)
            .WithFieldsDerivedFrom(*packet, std::move(line), mediaType, pipeline::PayloadInfo(info, infoType));
    } else {
        out.payload = pipeline::PayloadDeriver::Derive(*packet, std::move(line), mediaType,
                                                       pipeline::PayloadInfo(info, infoType));
        pipeline::PayloadRewriter::HandOver(out.payload);
    }
    // The incoming packet goes before the stages behind.
    container.assemblyLinePayload.reset();
    // This gives up the hold that packetInfo and source rely on, so neither may be used from here
    // on.
    packet.reset();
    // The sink gets an rvalue reference, so out can still be looked at afterwards. If a stage
    // moved the payload away it is null and there is no spare; the next packet then derives a new
    // one.
    sink(std::move(out));
    // Nobody else holds it any more, nor can: its data goes now, the payload waits for the next packet.
    if (out.payload != nullptr && pipeline::PayloadRewriter::CanRewrite(out.payload) &&
        !out.payload->HasMediaDataAsIBuffer()) {
        pipeline::PayloadRewriter(out.payload).WithoutMediaData();
        spare_ = std::move(out.payload);
    }
}

bool RtpPacketAssemblingFilter::TryEncrypt(const pipeline::Payload& packet, const pipeline::rtp::RtpPayloadInfo& info,
                                           memory::Buffer2* line) {
    // Made for the first packet that needs it and then kept, so a profile set later is not looked
    // at here. While there is no profile the pointer stays null and the next packet tries again.
    if (cryptographer_ == nullptr) {
        keychain_->EnsureCalculatorIsInitialized();
        const auto& profile = keychain_->GetProtectionProfile();
        if (profile == nullptr) {
            // The pipeline drops packets until the context is determined; one that slips through is
            // not sent in clear.
            TAVRIN_DEBUG_ASSERT(false, "No SRTP protection profile yet for SSRC ["
                                           << (packet.GetPayloadIdentifier().GetValue() & 0xffffffff)
                                           << "]; RTP packet dropped");
            return false;
        }
        cryptographer_ = cryptographerFactory_->CreateRtpPayloadCryptographer(profile);
    }
    const size_t size = line->GetTotalSize();
    // Header and extension stay in clear, and encryption starts behind them. With a header space
    // of 12, an extension of 8 and a line of 120 bytes, the 100 bytes from offset 20 are
    // encrypted. An offset equal to the size passes, with an empty payload.
    const uint64_t payloadOffset = uint64_t{info.headerSize} + info.extensionHeaderSize;
    // Send-path checks drop the packet (never sent in clear, never sent broken) and go on.
    if (payloadOffset > size) {
        TAVRIN_DEBUG_ASSERT(false, "RTP header and extension [" << payloadOffset << "] exceed the packet [" << size
                                                                << "]; packet dropped");
        return false;
    }
    const size_t headerPart = static_cast<size_t>(payloadOffset);
    const size_t payloadLength = size - headerPart;
    const size_t workspace = cryptographer_->GetWorkspaceLength(payloadLength);
    // The limit is fixed while the workspace is asked for this payload's length. Like the other
    // refusals, this comes before the line is changed.
    if (workspace > kTemporaryBufferSize) {
        TAVRIN_DEBUG_ASSERT(false, "Temporary buffer size [" << kTemporaryBufferSize
                                                             << "] is not sufficient to accomodate [" << workspace
                                                             << "] bytes of encrypted data");
        return false;
    }
    const uint64_t packetIndex = PacketIndex(packet);
    // An SSRC has 32 bits, so the low half of the identifier is used.
    const parsing::RtpSsrc ssrc(static_cast<uint32_t>(packet.GetPayloadIdentifier().GetValue() & 0xffffffff));
    const memory::Buffer2& saltingKey = GetSessionKey(RtpKeychain::Label::SrtpSalting, packetIndex);
    const memory::Buffer2& encryptionKey = GetSessionKey(RtpKeychain::Label::SrtpEncryption, packetIndex);
    // The view's length is fixed, so the encrypted payload takes up the same bytes and the sizes
    // in the info stay right.
    cryptographer_->EncryptPacketInPlace(memory::Buffer2View<uint8_t*>(*line).Slice(headerPart, payloadLength), ssrc,
                                         packetIndex, memory::Buffer2View<const uint8_t*>(encryptionKey),
                                         memory::Buffer2View<const uint8_t*>(saltingKey));
    return true;
}

bool RtpPacketAssemblingFilter::TryTag(const pipeline::Payload& packet, memory::Buffer2* line, size_t* tagLength) {
    keychain_->EnsureCalculatorIsInitialized();
    const auto& profile = keychain_->GetProtectionProfile();
    // Having no tag to add counts as success with length 0, so the packet goes on; false is kept
    // for a packet that must be dropped.
    if (profile == nullptr || profile->AuthenticationTagLength == 0) {
        *tagLength = 0;
        return true;
    }
    const size_t length = profile->AuthenticationTagLength;
    const uint64_t index = PacketIndex(packet);
    // The same batch test as in GetSessionKey. It is needed here too, because a packet that
    // arrived as SRTP skips TryEncrypt and this is then the first key wanted for its index.
    if ((index >> keychain_->GetBatchShiftAmount()) > keychain_->GetCurrentBatchIndex()) {
        keychain_->RequestNewKeys(index);
    }
    // Holds the calculator's full output, of which the first length bytes are appended, so a
    // profile's tag length must not exceed kOutputLength. The rollover count is passed separately
    // because the packet itself does not carry it.
    uint8_t tag[RtpAuthenticationTagCalculator::kOutputLength];
    tagCalculator_->CalculateAuthenticationTag(
        memory::Buffer2View<const uint8_t*>(*line),
        memory::Buffer2View<const uint8_t*>(
            keychain_->GetCryptoKeyWithSequenceNumber(RtpKeychain::Label::SrtpMessageAuthentication, index)),
        rolloverCounter_->GetRolloverCount(), tag);
    const size_t size = line->GetTotalSize();
    // The capacity is compared with the whole new length, not with the tag alone: a line of 1000
    // bytes with a 10-byte tag needs 1010.
    if (line->GetAvailableCapacity() < size + length) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, kLineInterval)
            << "No room for the [" << length << "]-byte SRTP tag on the assembly line; packet dropped";
        return false;
    }
    // The line grows only now, after the tag was calculated; grown earlier, the tag's own bytes
    // would have been part of its input.
    line->SetSize(size + length);
    if (uint8_t* bytes = FirstFragmentBytes(*line, size, length)) {
        std::memcpy(bytes, tag, length);
    } else {
        memory::Buffer2ViewAccessor::WriteBytes(memory::Buffer2View<uint8_t*>(*line), size, tag, length);
    }
    *tagLength = length;
    return true;
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
