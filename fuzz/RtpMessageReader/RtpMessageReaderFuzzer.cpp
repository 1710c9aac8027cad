// Received RTP bytes as plain RTP and as SRTP with a 10-byte tag, in one fragment and in two. Every
// packet read must be written back to exactly the bytes it was read from. The same bytes are also
// walked as the elements of a header-extension block, one element at a time (the first two bytes
// are the profile word): each element read must be written back to exactly its own bytes.
#include "Common/Memory/Buffer2.h"
#include "Common/Memory/Buffer2View.h"
#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/BufferFragment.h"
#include "Protocol/Crypto/IDtlsContextRetriever.h"
#include "Protocol/Crypto/SrtpProtectionProfile.h"
#include "Rtp/Parsing/RtpHeaderExtensionReaderFactory.h"
#include "Rtp/Parsing/RtpHeaderExtensionWriterFactory.h"
#include "Rtp/Parsing/RtpMessageReaderFactory.h"
#include "Rtp/Parsing/RtpMessageWriterFactory.h"

#include <boost/log/core/core.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <vector>

namespace {

using namespace tavrin::protocol::rtp::parsing;
using tavrin::memory::Buffer2;
using tavrin::protocol::crypto::CryptoType;
using tavrin::protocol::crypto::ProtectionProfileAndCryptoKey;

// One class serves both modes: the flag given at construction decides whether the reader treats a
// packet as plain RTP or as SRTP. Nothing is decrypted in this harness, so no key is ever
// supplied.
class Retriever : public tavrin::protocol::crypto::IDtlsContextRetriever {
public:
    explicit Retriever(bool enabled) : enabled_(enabled) {}
    void Print(std::ostream* stream) const override { *stream << "Retriever"; }
    bool IsEnabled() const override { return enabled_; }
    bool TryGetProtectionProfilesAndCryptoKeys(CryptoType, std::vector<ProtectionProfileAndCryptoKey>*) const override {
        return false;
    }
    // Sets only the protection profile and leaves the rest of the output as the caller had it. The
    // profile's 80-bit authentication tag is the 10 bytes that the SRTP reading has to account for
    // at the end of the packet.
    bool TryGetVerifiedProtectionProfileAndCryptoKey(CryptoType, ProtectionProfileAndCryptoKey* out) const override {
        out->protectionProfile = tavrin::protocol::crypto::kSrtpAes128CmSha1_80;
        return true;
    }
    void SetVerifiedProtectionProfileAndCryptoKey(CryptoType, const ProtectionProfileAndCryptoKey&) override {}

private:
    const bool enabled_;
};

// Built once and shared by all inputs. bufferFactory must stay above writer, whose initialiser
// uses it.
struct Codec {
    Codec() { boost::log::core::get()->set_logging_enabled(false); }

    std::shared_ptr<tavrin::memory::BufferFactory> bufferFactory = std::make_shared<tavrin::memory::BufferFactory>();
    std::shared_ptr<const RtpMessageReader> reader = RtpMessageReaderFactory().CreateRtpReader();
    std::shared_ptr<const RtpMessageWriter> writer = RtpMessageWriterFactory(bufferFactory).CreateRtpWriter();
    std::shared_ptr<const Retriever> plain = std::make_shared<Retriever>(false);
    std::shared_ptr<const Retriever> srtp = std::make_shared<Retriever>(true);
    RtpHeaderExtensionReaderFactory extensionReaders;
    RtpHeaderExtensionWriterFactory extensionWriters;
};

// The bytes in blocks of their own, split at cut, so that every read past them is caught.
Buffer2 Copy(const uint8_t* data, size_t size, size_t cut) {
    Buffer2 buffer;
    size_t count = 0;
    for (const auto& [begin, end] : {std::make_pair(size_t{0}, cut), std::make_pair(cut, size)}) {
        // Empty ranges add no fragment: cut 0 yields a single fragment, and an empty input yields
        // an empty buffer.
        if (end == begin) {
            continue;
        }
        std::shared_ptr<uint8_t> block(new uint8_t[end - begin], std::default_delete<uint8_t[]>());
        std::memcpy(block.get(), data + begin, end - begin);
        Buffer2::TryAddToCompositeWithMove(&buffer, &count,
                                           Buffer2(tavrin::memory::BufferFragment(block, end - begin, end - begin, 0)));
    }
    return buffer;
}

// Reads a packet under the given retriever and, if it is accepted, writes it back and compares. A
// refusal is a normal result, so the function just returns.
void Check(Codec& codec, const uint8_t* data, size_t size, size_t cut,
           const std::shared_ptr<const Retriever>& retriever) {
    std::shared_ptr<RtpMessage> message;
    if (!codec.reader->TryBuildMessage(Copy(data, size, cut), retriever, 0, &message)) {
        return;
    }
    std::ostringstream printed;
    // The text is thrown away. Printing is done for its side effect of walking the parsed fields,
    // so that a field pointing outside its fragment is noticed.
    printed << *message;
    Buffer2 written;
    // The size must match for SRTP too, so the tag has to survive the round trip: a 50-byte SRTP
    // packet must come back as 50 bytes, not 40.
    if (!codec.writer->TryWriteMessage(*message, &written) || written.GetTotalSize() != size) {
        std::abort();
    }
    // The written message may consist of several fragments, so it is gathered into one contiguous
    // array before memcmp.
    std::vector<uint8_t> bytes(size);
    tavrin::memory::Buffer2ViewAccessor::ReadBytes(tavrin::memory::Buffer2View<const uint8_t*>(written), bytes.data(),
                                                   0, size);
    if (size != 0 && std::memcmp(bytes.data(), data, size) != 0) {
        std::abort();
    }
}

// Walks the elements with two positions that must move together: view, which the reader advances,
// and offset, which points at the same element in the original input.
void CheckElements(Codec& codec, const uint8_t* data, size_t size, size_t cut) {
    if (size < 2) {
        return;
    }
    // Big-endian: bytes 0xBE 0xDE give 0xBEDE. The shift is done in int, so the high byte is not
    // lost before the cast narrows the result.
    const auto profile = static_cast<uint16_t>(data[0] << 8 | data[1]);
    // cut counts from the start of the input, but the buffer starts behind the two profile bytes,
    // so it is shifted by 2. Size 20 with cut 10 splits the remaining 18 bytes at 8. A cut of 0 or
    // 1 becomes 0, as the unsigned subtraction would otherwise wrap.
    const Buffer2 buffer = Copy(data + 2, size - 2, cut < 2 ? 0 : cut - 2);
    tavrin::memory::Buffer2View<const uint8_t*> view(buffer);
    const auto& reader = codec.extensionReaders.GetHeaderExtensionElementReader();
    const auto& writer = codec.extensionWriters.GetHeaderExtensionElementWriter();
    size_t offset = 2;
    TypedRtpHeaderExtensionElement element;
    while (view.GetSize() != 0) {
        const size_t before = view.GetSize();
        // view is both the input and the output, so a successful read moves it past the element. A
        // refused read must leave it unchanged, which the size check inside verifies; the walk
        // then stops, whatever bytes remain.
        if (!reader->TryRead(profile, view, &view, &element)) {
            if (view.GetSize() != before) {
                std::abort();
            }
            return;
        }
        const size_t length = element.header->GetLength() + element.data->GetLength();
        // The bytes consumed must equal header plus data length. If they did not, offset would
        // drift away from view and the later comparisons would look at the wrong bytes.
        if (before - view.GetSize() != length) {
            std::abort();
        }
        // Exactly length bytes, so a writer that goes beyond the element's own length is caught.
        // out refers to this same block, which is why the result can be read through block.get().
        std::shared_ptr<uint8_t> block(new uint8_t[length], std::default_delete<uint8_t[]>());
        Buffer2 out(tavrin::memory::BufferFragment(block, length, length, 0));
        std::ostringstream printed;
        printed << element;
        // The write sits on the left of || on purpose: it has to run before memcmp looks at the
        // block.
        if (writer->AddToBuffer(profile, element, tavrin::memory::Buffer2View<uint8_t*>(out)) != length ||
            std::memcmp(block.get(), data + offset, length) != 0) {
            std::abort();
        }
        offset += length;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Codec codec;
    // cut 0 tests one fragment and size / 2 tests two. The retrievers and the element walk see the
    // same split, and no state passes between the calls.
    for (const size_t cut : {size_t{0}, size / 2}) {
        Check(codec, data, size, cut, codec.plain);
        Check(codec, data, size, cut, codec.srtp);
        CheckElements(codec, data, size, cut);
    }
    return 0;
}
