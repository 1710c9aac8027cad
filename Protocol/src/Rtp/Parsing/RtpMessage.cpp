/*
 * Gives access to the datagram a message was read from, strips RTP padding from a decrypted
 * payload and prints a message for the log.
 */
#include "Protocol/Rtp/Parsing/RtpMessage.h"

#include "Common/Memory/Buffer2View.h"
#include "Common/Memory/Buffer2ViewAccessor.h"

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {

bool RtpMessage::TryGetOriginalBuffer(memory::Buffer2* out) const {
    if (!originalBuffer) {
        return false;
    }
    *out = originalBuffer->CreateShallowCopy();
    return true;
}

// Serves payloads that were encrypted, whose padding the message reader leaves alone. The last
// byte counts the padding, itself included: 20 bytes ending in 5 are cut to 15, and a count equal
// to the size leaves an empty payload. A refused payload keeps its size.
bool RtpMessage::TryRemovePadding(memory::Buffer2* decryptedPayload) const {
    if (!header.HasPadding()) {
        return true;
    }
    const size_t size = decryptedPayload->GetTotalSize();
    if (size == 0) {
        return false;
    }
    uint8_t count = 0;
    memory::Buffer2ViewAccessor::ReadBytes(memory::Buffer2View<const uint8_t*>(*decryptedPayload), &count, size - 1, 1);
    if (count == 0 || count > size) {
        return false;
    }
    decryptedPayload->SetSize(size - count);
    return true;
}

std::ostream& operator<<(std::ostream& stream, const RtpMessage& message) {
    stream << "RtpMessage[" << message.header;
    if (message.headerExtension) {
        stream << ", " << *message.headerExtension;
    }
    return stream << ", PayloadSize="
                  << (message.IsEncrypted() ? message.encryptedPayload.GetTotalSize() : message.payload.GetTotalSize())
                  << ", PaddingSize=" << message.padding.GetTotalSize() << ", FooterSize=" << message.GetFooterLength()
                  << "]";
}

}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
