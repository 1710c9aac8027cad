/*
 * Splits a datagram into DTLS records and parses each one as far as it can. Every pass of
 * ParseMessages reads a header at the front of the unread bytes, picks the plaintext or ciphertext
 * reader by epoch, stores an entry and moves on by the size of the record. Failures do not throw
 * away earlier entries: a bad body keeps its header, and a bad header ends the walk.
 */
#include "Protocol/Dtls/DtlsMessageReader.h"

#include "Common/Logging/LoggingUtilities.h"
#include "Common/System/Checks.h"
#include "Common/System/InputDropCounter.h"

namespace tavrin {
namespace protocol {
namespace dtls {

DtlsMessageReader::DtlsMessageReader(
    const std::shared_ptr<const parsing::DtlsMessageHeaderReader>& headerReader,
    const std::shared_ptr<const parsing::DtlsMessageReaderFactory>& messageReaderFactory)
    : headerReader_(headerReader),
      messageReaderFactory_(messageReaderFactory),
      plaintextReader_(messageReaderFactory->GetPlaintextReader()),
      ciphertextReader_(messageReaderFactory->GetCiphertextReader()) {}

// Wires up the default readers; the constructor stays available for callers that supply their own.
std::shared_ptr<const DtlsMessageReader> DtlsMessageReader::Create() {
    const auto contentReaderFactory = std::make_shared<const parsing::DtlsMessageContentReaderFactory>();
    const auto headerReader = std::make_shared<const parsing::DtlsMessageHeaderReader>();
    const auto messageReaderFactory = std::make_shared<const parsing::DtlsMessageReaderFactory>(contentReaderFactory);
    return std::make_shared<const DtlsMessageReader>(headerReader, messageReaderFactory);
}

// Entries come back in datagram order. The remainder is empty when the whole datagram was walked,
// and an empty datagram gives no entries.
std::vector<DtlsMessageReader::BufferAndMessage> DtlsMessageReader::ParseMessages(
    const memory::Buffer2View<const uint8_t*>& datagram, memory::Buffer2View<const uint8_t*>* remainder) const {
    std::vector<BufferAndMessage> entries;
    memory::Buffer2View<const uint8_t*> remaining = datagram;
    while (remaining.GetSize() != 0) {
        std::shared_ptr<parsing::DtlsMessageHeader> header;
        if (!headerReader_->TryParse(remaining, &header)) {
            TAVRIN_DROP_DETAIL() << "Unable to parse Dtls Message Header with original buffer size ["
                                 << datagram.GetSize() << "] and remaining buffer size [" << remaining.GetSize()
                                 << "] Potentially this isn't a dtls message: "
                                 << logging::LoggingUtilities::HexByteBuffer2ViewToString(remaining);
            // Without a header there is no length to skip by, so all the unread bytes become one
            // last entry with neither header nor message, and the same bytes are reported as the
            // remainder.
            entries.push_back(BufferAndMessage{memory::Buffer2(remaining), boost::none, boost::none});
            *remainder = remaining;
            return entries;
        }
        // In DTLS, epoch 0 comes before any change of cipher, so its records are still
        // unencrypted.
        const auto& reader = header->GetEpoch() == 0 ? plaintextReader_ : ciphertextReader_;
        std::shared_ptr<parsing::IDtlsMessage> message;
        const bool built = reader->TryBuildMessageStructure(remaining, &message);
        if (built) {
            // From here on the entry and the record size use the header held by the message, so
            // the two agree.
            header = message->GetMessageHeader();
        } else {
            TAVRIN_DROP_DETAIL() << "Unable to parse Dtls Message with original buffer size [" << datagram.GetSize()
                                 << "] and remaining buffer size [" << remaining.GetSize() << "] and header ["
                                 << *header << "]. Potentially this is a corrupt packet: "
                                 << logging::LoggingUtilities::HexByteBuffer2ViewToString(remaining);
            message.reset();
        }
        // A length that points past the datagram makes this the last record: it covers what is there.
        const size_t recordSize =
            std::min<size_t>(size_t{header->GetLength()} + parsing::DtlsMessageHeader::kSize, remaining.GetSize());
        BufferAndMessage entry{memory::Buffer2(remaining.Slice(0, recordSize)), header, boost::none};
        if (built) {
            entry.message = message;
        }
        entries.push_back(std::move(entry));
        // With 80 bytes left and a record claiming 100, recordSize is 80, the next view is empty
        // and the loop ends.
        remaining = remaining.Slice(recordSize, remaining.GetSize() - recordSize);
    }
    *remainder = remaining;
    return entries;
}

}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
