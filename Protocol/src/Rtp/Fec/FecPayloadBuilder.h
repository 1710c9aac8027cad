#pragma once

#include "Common/Memory/BufferFactory.h"
#include "Pipeline/Payload.h"
#include "Protocol/Rtp/Fec/FecPacketHeader.h"
#include "Protocol/Sdp/SdpRtpPayloadType.h"
#include "Rtp/Fec/FecMessageBuilder.h"
#include "Rtp/Fec/FecPayloadGenerator.h"

#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>

#include <boost/container/static_vector.hpp>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace fec {

// Makes one FEC payload from a window of media payloads, one entry per sequence number (empty where
// the block has none): the mask's bit 63 - i protects entry i, the base is the first entry's number
// and a window of more than 16 numbers takes the 48-bit mask. A one-shot value.
class FecPayloadBuilder {
public:
    static constexpr uint64_t kDefaultSequenceNumberBase = 0;
    static constexpr FecLevel0HeaderMask kDefaultMask = 0;

    FecPayloadBuilder(std::shared_ptr<const FecPayloadGenerator> generator,
                      std::shared_ptr<const memory::BufferFactory> bufferFactory)
        : fecPayloadGenerator_(std::move(generator)), bufferFactory_(std::move(bufferFactory)) {}

    FecPayloadBuilder& WithRedPacketType(sdp::SdpRtpPayloadType value) {
        redPacketType_ = value;
        return *this;
    }
    FecPayloadBuilder& WithFecPacketType(sdp::SdpRtpPayloadType value) {
        fecPacketType_ = value;
        return *this;
    }
    FecPayloadBuilder& WithSequenceNumber(uint64_t value) {
        sequenceNumber_ = value;
        return *this;
    }
    FecPayloadBuilder& WithMask(FecLevel0HeaderMask value) {
        mask_ = value;
        return *this;
    }

    // Given-header mode (a relay's): the range is exactly the protected payloads; base, mask length,
    // mask and, when set, the protected data are taken as given.
    FecPayloadBuilder& WithSequenceNumberBase(uint64_t value) {
        sequenceNumberBase_ = value;
        return *this;
    }
    FecPayloadBuilder& WithLongMaskFlag(bool value) {
        longMaskFlag_ = value;
        return *this;
    }
    FecPayloadBuilder& WithLevel0Payload(memory::Buffer2&& value) {
        level0Payload_ = std::move(value);
        return *this;
    }
    FecPayloadBuilder& WithGivenHeaderFields(bool value) {
        useGivenHeaderFields_ = value;
        return *this;
    }

    // False, with a log-only check, for unset payload types, mask bits past the window or selecting
    // only empty entries; silently for a zero mask.
    template <typename Iterator>
    bool TryBuildFecPayload(Iterator begin, Iterator end, const std::shared_ptr<pipeline::Payload>& referencePayload,
                            std::shared_ptr<pipeline::Payload>* fecPayload);

    template <typename Iterator>
    bool TryGetSequenceNumberSpan(Iterator begin, Iterator end, uint64_t* span) const;

private:
    bool CheckPayloadTypes() const;
    static void WarnMaskPastWindow();
    static void WarnNothingSelected(FecLevel0HeaderMask mask);
    static void WarnEmptyWindow(int64_t distance);
    static void WarnWindowOutOfOrder(uint64_t first, uint64_t last);

    const std::shared_ptr<const FecPayloadGenerator> fecPayloadGenerator_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    std::optional<memory::Buffer2> level0Payload_;
    std::optional<uint64_t> sequenceNumber_;
    std::optional<uint64_t> sequenceNumberBase_;
    std::optional<bool> longMaskFlag_;
    bool useGivenHeaderFields_ = false;
    std::optional<FecLevel0HeaderMask> mask_;
    std::optional<sdp::SdpRtpPayloadType> redPacketType_;
    std::optional<sdp::SdpRtpPayloadType> fecPacketType_;
};

template <typename Iterator>
bool FecPayloadBuilder::TryGetSequenceNumberSpan(Iterator begin, Iterator end, uint64_t* span) const {
    const auto distance = static_cast<int64_t>(std::distance(begin, end));
    if (distance < 1) {
        WarnEmptyWindow(distance);
        return false;
    }
    const uint64_t first = (*begin)->GetSequenceNumber();
    const uint64_t last = (*std::prev(end))->GetSequenceNumber();
    if (last < first) {
        WarnWindowOutOfOrder(first, last);
        return false;
    }
    *span = last - first;
    return true;
}

template <typename Iterator>
bool FecPayloadBuilder::TryBuildFecPayload(Iterator begin, Iterator end,
                                           const std::shared_ptr<pipeline::Payload>& referencePayload,
                                           std::shared_ptr<pipeline::Payload>* fecPayload) {
    if (!CheckPayloadTypes()) {
        return false;
    }
    const FecLevel0HeaderMask mask = mask_.value_or(kDefaultMask);
    if (useGivenHeaderFields_) {
        FecMessageBuilder messageBuilder(bufferFactory_);
        if (level0Payload_) {
            messageBuilder.WithLevel0Payload(std::move(*level0Payload_));
            level0Payload_.reset();
        }
        FecMessage message;
        if (!messageBuilder.TryBuildFecMessage(begin, end, sequenceNumberBase_.value_or(kDefaultSequenceNumberBase),
                                               longMaskFlag_.value_or(false), mask, &message)) {
            return false;
        }
        return fecPayloadGenerator_->TryGenerateFecPayload(
            static_cast<uint8_t>(*redPacketType_), static_cast<uint8_t>(*fecPacketType_), std::move(message),
            sequenceNumber_.value_or(kDefaultSequenceNumberBase), referencePayload, fecPayload);
    }
    boost::container::static_vector<std::shared_ptr<pipeline::Payload>, 64> selected;
    FecLevel0HeaderMask remaining = mask;
    for (Iterator it = begin; it != end && remaining != 0; ++it, remaining <<= 1) {
        if ((remaining >> 63) != 0) {
            if (*it == nullptr) {
                // A marked entry without a payload: nothing can protect it.
                WarnNothingSelected(mask);
                return false;
            }
            selected.push_back(*it);
        }
    }
    if (remaining != 0) {
        WarnMaskPastWindow();
        return false;
    }
    if (selected.empty()) {
        if (mask != 0) {
            WarnNothingSelected(mask);
        }
        return false;
    }
    uint64_t span = 0;
    if (!TryGetSequenceNumberSpan(begin, end, &span)) {
        return false;
    }
    FecMessage message;
    if (!FecMessageBuilder(bufferFactory_)
             .TryBuildFecMessage(selected.begin(), selected.end(), (*begin)->GetSequenceNumber(), span + 1 > 16, mask,
                                 &message)) {
        return false;
    }
    return fecPayloadGenerator_->TryGenerateFecPayload(
        static_cast<uint8_t>(*redPacketType_), static_cast<uint8_t>(*fecPacketType_), std::move(message),
        sequenceNumber_.value_or(kDefaultSequenceNumberBase), referencePayload, fecPayload);
}

}  // namespace fec
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
