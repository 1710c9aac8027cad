/*
 * Splits a received SRTCP packet into its parts without decrypting or authenticating it. The
 * header and sender SSRC are read from the front; the tag, MKI and index are located from the end,
 * using the lengths given by the profile and the caller, and what lies between is the encrypted
 * portion. The IBuffer overloads convert to a view and hand over to the view overloads. Malformed
 * input is counted as a drop and refused, with the output message left unset.
 */
#include "Rtcp/Parsing/RtcpEncryptedMessageReader.h"

#include "Common/System/Checks.h"
#include "Common/System/InputDropCounter.h"
#include "Rtcp/Parsing/RtcpParsingUtilities.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

namespace {

system::InputDropCounter malformedEncryptedDrops("rtcp-malformed-encrypted");

using View = memory::Buffer2View<const uint8_t*>;

}  // namespace

RtcpEncryptedMessageReader::RtcpEncryptedMessageReader(std::shared_ptr<const RtcpHeaderReader> headerReader,
                                                       std::shared_ptr<const RtcpSenderSsrcReader> senderSsrcReader,
                                                       std::shared_ptr<const RtcpIndexReader> indexReader,
                                                       std::shared_ptr<const memory::BufferFactory> bufferFactory)
    : headerReader_(std::move(headerReader)),
      senderSsrcReader_(std::move(senderSsrcReader)),
      indexReader_(std::move(indexReader)),
      bufferFactory_(std::move(bufferFactory)) {}

bool RtcpEncryptedMessageReader::TryBuildMessage(const std::shared_ptr<const memory::IBuffer>& buffer,
                                                 const protocol::crypto::SrtpProtectionProfile& profile,
                                                 unsigned int mkiLength, std::shared_ptr<IRtcpMessage>* message) const {
    const memory::Buffer2 shared = buffer->AsBuffer2(bufferFactory_, true);
    return TryBuildMessage(View(shared), profile, mkiLength, message);
}

bool RtcpEncryptedMessageReader::TryReadHeaderAndSsrc(const std::shared_ptr<const memory::IBuffer>& buffer,
                                                      RtcpHeader* header, RtcpSenderSsrc* senderSsrc) const {
    const memory::Buffer2 shared = buffer->AsBuffer2(bufferFactory_, true);
    return TryReadHeaderAndSsrc(View(shared), header, senderSsrc);
}

// Also the first step of TryBuildMessage. On failure the header may already have been filled in,
// so neither output should be used.
bool RtcpEncryptedMessageReader::TryReadHeaderAndSsrc(const View& view, RtcpHeader* header,
                                                      RtcpSenderSsrc* senderSsrc) const {
    if (!headerReader_->TryRead(view, header)) {
        TAVRIN_DROP_INPUT(malformedEncryptedDrops) << "Unable to read header";
        return false;
    }
    // Must come after the header read: on a view shorter than 4 bytes the unsigned subtraction
    // would wrap to a huge length.
    if (!senderSsrcReader_->TryRead(view.Slice(4, view.GetSize() - 4), senderSsrc)) {
        TAVRIN_DROP_INPUT(malformedEncryptedDrops) << "Unable to read sender ssrc";
        return false;
    }
    return true;
}

// Example with a 60-byte view, a 10-byte tag and a 4-byte MKI: 52 bytes follow the SSRC and 18 are
// required at the end, so 34 are encrypted (view bytes 8 to 41). The index is at 42 to 45, the MKI
// at 46 to 49 and the tag at 50 to 59.
bool RtcpEncryptedMessageReader::TryBuildMessage(const View& view,
                                                 const protocol::crypto::SrtpProtectionProfile& profile,
                                                 unsigned int mkiLength, std::shared_ptr<IRtcpMessage>* message) const {
    RtcpHeader header;
    RtcpSenderSsrc senderSsrc;
    // The failed read has already counted the drop, so it is not counted again here.
    if (!TryReadHeaderAndSsrc(view, &header, &senderSsrc)) {
        return false;
    }
    const size_t tagLength = profile.RtcpAuthenticationTagLength;
    // This length comes from the profile and not from the packet, so an excessive one is asserted
    // on rather than counted as malformed input.
    if (tagLength > kMaximumTagLength) {
        TAVRIN_DEBUG_ASSERT(
            false, "The authentication tag length [" << tagLength << "] is above [" << kMaximumTagLength << "]");
        return false;
    }
    const View rest = view.Slice(8, view.GetSize() - 8);
    const size_t required = tagLength + mkiLength + 4;
    // Keeps the subtraction below from wrapping. Exactly the required size is accepted and gives
    // an empty encrypted portion.
    if (rest.GetSize() < required) {
        TAVRIN_DROP_INPUT(malformedEncryptedDrops) << "Buffer is expected to have at least [" << required
                                                   << "] bytes in it, but we only have [" << rest.GetSize() << "]";
        return false;
    }
    const size_t encryptedLength = rest.GetSize() - required;
    std::shared_ptr<RtcpIndex> index;
    // The index sits directly after the encrypted bytes, ahead of the MKI and the tag, and is read
    // in the clear.
    if (!indexReader_->TryRead(rest.Slice(encryptedLength, 4), &index)) {
        TAVRIN_DROP_INPUT(malformedEncryptedDrops) << "Unable to read index";
        return false;
    }
    std::shared_ptr<RtcpAuthenticationTag> tag;
    // Takes the whole view, since the tag is found by counting back from its end.
    if (!TryBuildAuthenticationTag(view, profile, &tag)) {
        return false;
    }
    *message = std::make_shared<RtcpEncryptedMessage>(header, senderSsrc,
                                                      RtcpParsingUtilities::BufferOf(rest.Slice(0, encryptedLength)),
                                                      index, tag, RtcpParsingUtilities::BufferOf(view), mkiLength);
    return true;
}

bool RtcpEncryptedMessageReader::TryBuildAuthenticationTag(const View& view,
                                                           const protocol::crypto::SrtpProtectionProfile& profile,
                                                           std::shared_ptr<RtcpAuthenticationTag>* tag) const {
    const size_t tagLength = profile.RtcpAuthenticationTagLength;
    // A profile without a tag is a success with a null tag, so the message later reports that it
    // has none.
    if (tagLength == 0) {
        tag->reset();
        return true;
    }
    // TryBuildMessage has already required more than this; the test makes the slice below valid
    // whatever the caller checked.
    if (view.GetSize() < tagLength) {
        TAVRIN_DROP_INPUT(malformedEncryptedDrops)
            << "Size of input buffer [" << view.GetSize() << "] needs to be greater than authentication tag length ["
            << tagLength << "].";
        return false;
    }
    auto read = std::make_shared<RtcpAuthenticationTag>();
    read->tag = RtcpParsingUtilities::BufferOf(view.Slice(view.GetSize() - tagLength, tagLength));
    *tag = std::move(read);
    return true;
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
