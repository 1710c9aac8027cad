#pragma once

#include "Protocol/Sdp/ISdpLineValue.h"

#include <cstdint>
#include <memory>

namespace tavrin {
namespace protocol {
namespace sdp {

// One entry of a line builder's line table: a line and its line number.
class SdpLineAndEntry {
public:
    SdpLineAndEntry(uint64_t lineNumber, std::shared_ptr<ISdpLineValue> lineValue)
        : lineNumber_(lineNumber), lineValue_(std::move(lineValue)) {}

    uint64_t GetLineNumber() const { return lineNumber_; }
    const std::shared_ptr<ISdpLineValue>& GetLineValue() const { return lineValue_; }

private:
    uint64_t lineNumber_;
    std::shared_ptr<ISdpLineValue> lineValue_;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
