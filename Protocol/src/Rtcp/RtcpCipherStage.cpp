/*
 * Rebuilds a payload's data in one path for both directions, which differ only in the
 * cryptographer call. The payload's RTCP info says where the portion lies, and the packet index
 * selects the keys from the keychain. The result is joined from the header and the new portion.
 */
#include "Rtcp/RtcpCipherStage.h"

#include "Common/System/Checks.h"
#include "Rtcp/RtcpSessionKeys.h"

namespace tavrin {
namespace protocol {
namespace rtcp {

namespace {

using View = memory::Buffer2View<const uint8_t*>;
using Label = protocol::crypto::RtpKeyDerivationLabelType;

// An empty view becomes a default buffer instead of one built over zero bytes.
memory::Buffer2 BufferOf(const View& view) {
    return view.GetSize() == 0 ? memory::Buffer2() : memory::Buffer2(view);
}

}  // namespace

memory::Buffer2 RtcpCipherStage::Transform(const memory::BufferFactory& bufferFactory,
                                           rtp::RtpPayloadCryptographer& cryptographer, rtp::RtpKeychain& keychain,
                                           const pipeline::Payload& payload, uint64_t index, bool encrypt,
                                           bool transform) {
    const auto& info = payload.GetPayloadInfo().GetRtcpInfo();
    const memory::Buffer2& data = payload.GetBuffer2();
    const size_t length = data.GetTotalSize();
    const size_t header = info.headerSizeInBytes;
    const size_t footer = info.footerSizeInBytes;
    // The subtraction is reached only once the header is known to fit, so it can't wrap. For 20
    // bytes with header 8 and footer 14, the test 14 <= 12 fails and the check throws.
    TAVRIN_CHECK(header <= length && footer <= length - header, "The header [" << header << "] and footer [" << footer
                                                                               << "] sizes exceed the payload of ["
                                                                               << length << "] bytes");
    const View whole(data);
    // For 100 bytes with header 8 and footer 14 this is the 78 bytes from offset 8.
    const View portion = whole.Slice(header, length - header - footer);
    // The footer is dropped here too, and no key is asked for.
    if (!transform || portion.GetSize() == 0) {
        return bufferFactory.CreateBuffer2(BufferOf(whole.Slice(0, header)), BufferOf(portion));
    }
    // The salt is kept as its own shallow copy, so it doesn't depend on what the second GetKey
    // call does to the keychain.
    const memory::Buffer2 salt = RtcpSessionKeys::GetKey(keychain, Label::SrtcpSalting, index).CreateShallowCopy();
    const memory::Buffer2& key = RtcpSessionKeys::GetKey(keychain, Label::SrtcpEncryption, index);
    // The low 32 bits of the payload identifier serve as SSRC. SRTP builds the counter mode IV
    // from SSRC, index and salt, so both ends must use the same three.
    const rtp::parsing::RtpSsrc ssrc(static_cast<uint32_t>(payload.GetPayloadIdentifier().GetValue()));
    memory::Buffer2 transformed = encrypt ? cryptographer.EncryptPacket(portion, ssrc, index, View(key), View(salt))
                                          : cryptographer.DecryptPacket(portion, ssrc, index, View(key), View(salt));
    return bufferFactory.CreateBuffer2(BufferOf(whole.Slice(0, header)), std::move(transformed));
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
