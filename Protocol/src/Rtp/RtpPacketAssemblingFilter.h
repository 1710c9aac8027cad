#pragma once

#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer2.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/RecyclingBufferPool.h"
#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/PayloadContainer.h"
#include "Pipeline/Rtp/RtpPayloadInfo.h"
#include "Protocol/Rtp/Parsing/IRtpMessageWriter.h"
#include "Rtp/RedConversionFilter.h"
#include "Rtp/RtpAuthenticationTagCalculator.h"
#include "Rtp/RtpKeychain.h"
#include "Rtp/RtpPayloadCryptographer.h"
#include "Rtp/RtpPayloadCryptographerFactory.h"
#include "Rtp/RtpRolloverCounter.h"

#include <cstddef>
#include <memory>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace rtp {

// The assembly line of the send pipeline in one stage: builds the wire packet of an RTP payload in
// one pooled buffer and hands it on as an ordinary container, the payload it came from let go.
//
//   [0, header)          the RTP fixed header and CSRCs of the payload's fields, written in place
//   [header, ...)        the payload's data behind its own header up to its footer; with a keychain
//                        everything behind the header extension is encrypted where it lies (SRTP,
//                        RFC 3711 section 4.1.1, AES-128 counter mode under ROC * 2^16 + SEQ)
//   [..., size)          with a keychain, the authentication tag over all of the above and the ROC
//                        (RFC 3711 section 4.2), appended into the room reserved for it
//
// The bytes, checks and drops are those of the RED conversion (where it leaves the wrapping to the
// line) and of the creating, initializing, encrypting, header-serializing, tagging and closing stages
// run in that order; the payload is built once, with its final fields, and
// no stage in between sees it. Lines of up to a datagram's size come from two pools whose blocks
// return when the socket is done with them, so that a running stream allocates nothing here. A
// packet that comes back from the stages behind with no one else holding it is kept, its data let
// go, and the next packet is built in it.
// Payloads that are not RTP or SRTP pass. Confined to the send pipeline's thread.
class RtpPacketAssemblingFilter final : public pipeline::IPayloadFilter2<pipeline::PayloadContainer&&> {
public:
    // The largest payload encrypted; a larger one is dropped.
    static constexpr size_t kTemporaryBufferSize = 8192;

    // Without a keychain packets leave in clear and untagged. With a RED conversion that leaves the
    // wrapping to the line, the payloads it names go into the line as the one block of a RED
    // payload: the packet's data up to its header extension, the block header, the rest.
    RtpPacketAssemblingFilter(std::shared_ptr<const memory::BufferFactory> bufferFactory, size_t additionalBufferSize,
                              std::shared_ptr<const parsing::IRtpMessageWriter> messageWriter,
                              std::shared_ptr<RtpKeychain> keychain,
                              std::shared_ptr<const RtpPayloadCryptographerFactory> cryptographerFactory,
                              std::shared_ptr<const RtpAuthenticationTagCalculator> tagCalculator,
                              std::shared_ptr<const RtpRolloverCounter> rolloverCounter,
                              std::shared_ptr<logging::Logger> logger,
                              std::shared_ptr<const RedConversionFilter> redConversion = nullptr);

    void Print(std::ostream* stream) const override;
    void ApplyFilter(pipeline::PayloadContainer&& container,
                     const pipeline::MediaSinkHandler2<pipeline::PayloadContainer&&>& sink) override;
    // With a keychain, the longest tag of the profiles DTLS-SRTP negotiates.
    size_t GetPotentialSizeAddedToContainer() const override;

private:
    // A line of size bytes from the pool whose blocks hold room bytes, else from the factory.
    memory::Buffer2 CreateLine(size_t room, size_t size) const;
    // Encrypts the line's bytes behind the header extension; false when the packet is to be dropped.
    bool TryEncrypt(const pipeline::Payload& packet, const pipeline::rtp::RtpPayloadInfo& info, memory::Buffer2* line);
    // Appends the tag and gives its length, 0 when the profile has none; false when the packet is to
    // be dropped.
    bool TryTag(const pipeline::Payload& packet, memory::Buffer2* line, size_t* tagLength);
    // The keychain's session key of the label for the index, moving it to the index's key batch.
    const memory::Buffer2& GetSessionKey(RtpKeychain::Label label, uint64_t packetIndex);
    uint64_t PacketIndex(const pipeline::Payload& packet) const;

    // Passed in.
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const size_t additionalBufferSize_;
    const std::shared_ptr<const parsing::IRtpMessageWriter> messageWriter_;
    const std::shared_ptr<RtpKeychain> keychain_;
    const std::shared_ptr<const RtpPayloadCryptographerFactory> cryptographerFactory_;
    const std::shared_ptr<const RtpAuthenticationTagCalculator> tagCalculator_;
    const std::shared_ptr<const RtpRolloverCounter> rolloverCounter_;
    const std::shared_ptr<logging::Logger> logger_;
    const std::shared_ptr<const RedConversionFilter> redConversion_;
    const memory::RecyclingBufferPool smallLines_;
    const memory::RecyclingBufferPool largeLines_;
    // Made at the first RTP packet, with the keychain's profile then.
    std::shared_ptr<RtpPayloadCryptographer> cryptographer_;
    // The last packet built, when it came back from the stages behind held here alone and without its
    // data: the next packet is built in it instead of in a new payload.
    std::shared_ptr<pipeline::Payload> spare_;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
