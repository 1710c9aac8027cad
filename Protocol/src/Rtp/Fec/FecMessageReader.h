#pragma once

#include "Pipeline/Payload.h"
#include "Protocol/Rtp/Fec/FecMessage.h"
#include "Rtp/Fec/FecHeaderReader.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace fec {

// Reads the FEC message of an FEC payload without copying its bytes.
class FecMessageReader {
public:
    explicit FecMessageReader(std::shared_ptr<const FecHeaderReader> headerReader)
        : headerReader_(std::move(headerReader)) {}

    // False when no FEC packet follows the RED block header, when it is shorter than its header with
    // the level-0 header, or when no protected byte follows. The base is widened from the payload's
    // own sequence number.
    bool TryRead(const pipeline::Payload& payload, FecMessage* message) const;

private:
    const std::shared_ptr<const FecHeaderReader> headerReader_;
};

}  // namespace fec
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
