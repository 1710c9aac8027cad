// Received STUN bytes through every reading path: one datagram, and the same bytes as three pieces of a
// stream. Each message read is then checked, printed, and written back through the writer.
#include "Common/Memory/Buffer2.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/BufferFragment.h"
#include "Protocol/Stun/Parsing/StunAttributeFactory.h"
#include "Protocol/Stun/Parsing/StunAttributeReaderFactory.h"
#include "Protocol/Stun/Parsing/StunAttributeWriterFactory.h"
#include "Protocol/Stun/Parsing/StunBufferedMessageReader.h"
#include "Protocol/Stun/Parsing/StunBufferedMessageReaderFactory.h"
#include "Protocol/Stun/Parsing/StunHeaderReader.h"
#include "Protocol/Stun/Parsing/StunMessageFactory.h"
#include "Protocol/Stun/Parsing/StunMessageReaderFactory.h"
#include "Protocol/Stun/Parsing/StunMessageWriterFactory.h"

#include <boost/log/core/core.hpp>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace tavrin::protocol::stun::parsing;
using tavrin::memory::Buffer2;

// Holds the parts that are shared by all runs. The members are initialized in the order they are
// declared, and later ones are built from earlier ones, so keep the factories above their users.
struct Codec {
    Codec() {
        // Malformed input is reported on every run; the reports are not what is fuzzed.
        boost::log::core::get()->set_logging_enabled(false);
    }

    std::shared_ptr<tavrin::memory::BufferFactory> bufferFactory = std::make_shared<tavrin::memory::BufferFactory>();
    std::shared_ptr<const StunHeaderReader> headerReader = std::make_shared<StunHeaderReader>();
    std::shared_ptr<StunMessageFactory> messageFactory = std::make_shared<StunMessageFactory>();
    std::shared_ptr<StunAttributeReaderFactory> attributeReaderFactory = std::make_shared<StunAttributeReaderFactory>();
    std::shared_ptr<const IStunMessageReaderFactory> messageReaders =
        std::make_shared<StunMessageReaderFactory>(headerReader, messageFactory, attributeReaderFactory);
    // Differs from streams in the framing alone, so both paths run the same header, message and
    // attribute readers.
    StunBufferedMessageReaderFactory datagrams{headerReader, messageReaders, bufferFactory,
                                               StunTransportFraming::kDatagram};
    StunBufferedMessageReaderFactory streams{headerReader, messageReaders, bufferFactory,
                                             StunTransportFraming::kStream};
    std::shared_ptr<const StunAttributeFactory> attributeFactory = std::make_shared<StunAttributeFactory>();
    std::shared_ptr<StunMessageWriter> writer =
        StunMessageWriterFactory(bufferFactory, attributeFactory,
                                 std::make_shared<StunAttributeWriterFactory>(bufferFactory))
            .CreateStunMessageWriter();
};

// A buffer of its own holding exactly the bytes, so that every read past them is caught.
Buffer2 Copy(const uint8_t* data, size_t size) {
    // Empty pieces do occur: 2 bytes of input are cut at 0, 0, 1 and 2, which makes the first
    // stream piece empty.
    if (size == 0) {
        return Buffer2();
    }
    // Memory from new[] needs the array deleter; the default one of shared_ptr<uint8_t> would call
    // plain delete.
    std::shared_ptr<uint8_t> block(new uint8_t[size], std::default_delete<uint8_t[]>());
    std::memcpy(block.get(), data, size);
    return Buffer2(tavrin::memory::BufferFragment(block, size, size, 0));
}

// The results of the checks are ignored on purpose: a message that fails them must still go
// through printing and writing.
void Use(Codec& codec, const std::vector<std::shared_ptr<StunMessage>>& messages) {
    for (const auto& message : messages) {
        message->VerifyFingerprint();
        message->VerifyIntegrity("key");
        std::string first;
        std::string second;
        message->TryGetUsernamePair(&first, &second);
        message->TryGetRealm(&first);
        std::ostringstream printed;
        printed << *message;

        // The two attributes skipped below are computed over the message's own bytes, so the
        // received values would not fit the rewritten message.
        const auto copy =
            codec.messageFactory->CreateStunMessage(message->GetMessageClass(), message->GetMessageMethod());
        for (const auto& attribute : message->GetAttributes()) {
            if (attribute->GetAttributeType() != StunAttributeType::kMessageIntegrity &&
                attribute->GetAttributeType() != StunAttributeType::kFingerprint) {
                copy->AddAttribute(attribute);
            }
        }
        // Stands in for the integrity attribute left out above, with the same key that was used
        // for checking.
        if (message->Contains(StunAttributeType::kMessageIntegrity)) {
            copy->SetPassword("key");
        }
        Buffer2 written;
        // The copy was created from class and method alone, so the transaction id has to come from
        // the received header.
        codec.writer->AddToBuffer(true, copy, message->GetHeader()->transactionId, &written);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Built on the first run and reused; the readers, which collect bytes, are created anew below
    // for each input.
    static Codec codec;

    const auto datagram = codec.datagrams.Create(nullptr);
    std::vector<std::shared_ptr<StunMessage>> messages;
    // Messages are built only once the reader reports a complete one; otherwise the list stays
    // empty and Use() does nothing.
    if (datagram->PushDataAndCheckForCompleteStunMessage(Copy(data, size))) {
        datagram->TryBuildMessages(&messages, nullptr);
    }
    Use(codec, messages);

    const auto stream = codec.streams.Create(nullptr);
    // Keeps the datagram's messages from being used a second time as results of the stream.
    messages.clear();
    // Four cuts bound three pieces: 10 bytes are cut at 0, 3, 6 and 10, giving pieces of 3, 3 and
    // 4 bytes.
    const size_t cuts[] = {0, size / 3, 2 * size / 3, size};
    for (size_t i = 0; i + 1 < sizeof(cuts) / sizeof(cuts[0]); ++i) {
        // One reader takes all three pieces, so a message that crosses a cut has to be joined from
        // bytes pushed earlier.
        if (stream->PushDataAndCheckForCompleteStunMessage(Copy(data + cuts[i], cuts[i + 1] - cuts[i]))) {
            Buffer2 raw;
            stream->TryBuildMessages(&messages, &raw);
        }
    }
    Use(codec, messages);
    return 0;
}
