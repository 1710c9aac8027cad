/*
 * Collects incoming STUN bytes until a whole message is held, then turns them into messages.
 * PushDataAndCheckForCompleteStunMessage extends the cache and judges completeness by the header's
 * length; once it returns true, TryBuildMessages parses from the front and keeps an incomplete
 * stream tail for the next push. Both share cachedBuffer_ and cachedHeader_; a header held between
 * calls describes the bytes at offset 0 of the cache. An unreadable header or message empties
 * both, so reading starts afresh with the next data.
 */
#include "Protocol/Stun/Parsing/StunBufferedMessageReader.h"

#include "Common/Logging/LoggingUtilities.h"
#include "Common/System/Checks.h"
#include "Common/System/InputDropCounter.h"

#include <sstream>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {
namespace {

using View = memory::Buffer2View<const uint8_t*>;

system::InputDropCounter truncatedDrops("stun-truncated");
system::InputDropCounter trailingBytesDrops("stun-trailing-bytes");

// Keeps an absent header apart from a null one, as neither may be dereferenced for the log line.
std::string PrintHeader(const boost::optional<std::shared_ptr<StunHeader>>& header) {
    if (!header) {
        return "N/A";
    }
    if (*header == nullptr) {
        return "NULL";
    }
    std::ostringstream stream;
    stream << **header;
    return stream.str();
}

}  // namespace

StunBufferedMessageReader::StunBufferedMessageReader(
    const std::shared_ptr<const StunHeaderReader>& headerReader,
    const std::shared_ptr<const IStunMessageReaderFactory>& messageReaderFactory,
    const std::shared_ptr<memory::BufferFactory>& bufferFactory, const std::shared_ptr<logging::Logger>& logger,
    StunTransportFraming framing)
    : headerReader_(headerReader),
      messageReader_(messageReaderFactory->Create(logger)),
      bufferFactory_(bufferFactory),
      framing_(framing) {}

// Returns true when at least one whole message is cached, false when a stream needs more data or
// the input was dropped. With a length field of 8 a message takes 28 bytes: a stream push of 20
// bytes returns false but keeps the header, and a further 8 bytes return true.
bool StunBufferedMessageReader::PushDataAndCheckForCompleteStunMessage(memory::Buffer2&& data) {
    if (framing_ == StunTransportFraming::kDatagram) {
        // A datagram never continues an earlier one.
        ResetBuffers();
    }
    if (cachedBuffer_ && cachedBuffer_->GetTotalSize() > 0) {
        cachedBuffer_ =
            memory::Buffer2::CompositeWithMove(false, bufferFactory_, std::move(*cachedBuffer_), std::move(data));
    } else {
        // Without this a stale length would be applied to the new bytes.
        if (cachedHeader_) {
            TAVRIN_DEBUG_ASSERT(false, "If cachedBuffer is empty, then cachedHeader needs to be empty as well");
            cachedHeader_ = boost::none;
        }
        cachedBuffer_ = std::move(data);
    }
    const size_t cached = cachedBuffer_->GetTotalSize();
    if (!cachedHeader_) {
        if (cached < StunHeader::kSize) {
            if (framing_ == StunTransportFraming::kDatagram) {
                TAVRIN_DROP_INPUT(truncatedDrops)
                    << "Stun datagram of [" << cached << "] byte(s) is shorter than a header";
                ResetBuffers();
            }
            return false;
        }
        if (!TryReadStunHeader(0)) {
            ResetBuffers();
            return false;
        }
    }
    // The length field does not count the header, so its size is added.
    const size_t total = (*cachedHeader_)->messageLength + StunHeader::kSize;
    if (framing_ == StunTransportFraming::kDatagram && total != cached) {
        // RFC 5389, section 7.3: a datagram carries one whole message, nothing before or after it.
        if (total > cached) {
            TAVRIN_DROP_INPUT(truncatedDrops) << "Stun datagram of [" << cached
                                              << "] byte(s) is shorter than its message of [" << total << "] byte(s)";
        } else {
            TAVRIN_DROP_INPUT(trailingBytesDrops) << "Stun datagram of [" << cached << "] byte(s) carries ["
                                                  << cached - total << "] byte(s) beyond its message";
        }
        ResetBuffers();
        return false;
    }
    return total <= cached;
}

// Appends the messages in order of arrival. True does not mean that one was added: an incomplete
// stream tail alone also gives true. On false, messages parsed before the failure stay in the
// vector, while the rest of the cache is gone.
bool StunBufferedMessageReader::TryBuildMessages(std::vector<std::shared_ptr<StunMessage>>* messages,
                                                 memory::Buffer2* rawData) {
    if (!cachedBuffer_) {
        TAVRIN_DEBUG_ASSERT(false, "cachedBuffer_ needs to be initialized");
        return false;
    }
    // Taken before parsing resets or shortens the cache, so the copy includes an incomplete tail
    // as well.
    if (rawData != nullptr) {
        *rawData = cachedBuffer_->CreateShallowCopy();
    }
    const size_t size = cachedBuffer_->GetTotalSize();
    size_t offset = 0;
    size_t remaining = size;
    while (remaining > 0) {
        if (remaining < StunHeader::kSize) {
            break;
        }
        if (!TryReadStunHeader(offset)) {
            ResetBuffers();
            return false;
        }
        const size_t total = (*cachedHeader_)->messageLength + StunHeader::kSize;
        // The header stays cached here: the tail will begin at this offset, so it matches offset 0
        // of the next cache.
        if (remaining < total) {
            break;
        }
        const View messageBytes(*cachedBuffer_, offset, total);
        std::shared_ptr<StunMessage> message;
        if (!messageReader_->TryBuildMessageStructure(messageBytes, *cachedHeader_, &message)) {
            // The message reader counted the drop; this line names the message it came from.
            TAVRIN_DROP_DETAIL() << "Unable to build stun message from cached stun buffer ["
                                 << logging::LoggingUtilities::HexByteBuffer2ViewToString(messageBytes)
                                 << "] with header [" << PrintHeader(cachedHeader_) << "]";
            ResetBuffers();
            return false;
        }
        messages->push_back(std::move(message));
        offset += total;
        remaining -= total;
        cachedHeader_ = boost::none;
    }
    if (remaining == 0 || framing_ == StunTransportFraming::kDatagram) {
        // Everything consumed, or the incomplete end of a datagram, which nothing can complete.
        ResetBuffers();
        return true;
    }
    // The tail shares the fragments of the old cache.
    memory::Buffer2 tail(View(*cachedBuffer_, offset, remaining));
    // The tail is built as a separate object first because its view refers to the cache that is
    // replaced here.
    cachedBuffer_ = std::move(tail);
    return true;
}

// Needs cachedBuffer_ to be set and offset to lie within it. cachedHeader_ changes only on
// success.
bool StunBufferedMessageReader::TryReadStunHeader(size_t offset) {
    const View bytes(*cachedBuffer_, offset, cachedBuffer_->GetTotalSize() - offset);
    std::shared_ptr<StunHeader> header;
    if (!headerReader_->TryRead(bytes, &header)) {
        // The header reader counted the drop.
        TAVRIN_DROP_DETAIL() << "Unable to read header from buffer ["
                             << logging::LoggingUtilities::HexByteBuffer2ViewToString(bytes) << "]";
        return false;
    }
    cachedHeader_ = header;
    return true;
}

void StunBufferedMessageReader::ResetBuffers() {
    cachedBuffer_ = boost::none;
    cachedHeader_ = boost::none;
}

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
