#pragma once

#include "Media/MpegTs/PacketHelper.h"
#include "Media/MpegTs/Parsing/Packet.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/HexBytes.h"

#include "Common/Logging/LogLevel.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/IBuffer.h"
#include "Common/System/TavrinDebugAssert.h"
#include "Common/System/TavrinException.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace mpegts {
namespace test {

// The Warn lines written while it lives, where outside input is refused and its details are given, as
// ExpectedDebugAssertions counts the assertions of our own faults.
class CapturedDropLines {
public:
    // Every line is written: the drop lines' throttle is off while it lives.
    CapturedDropLines() : throttled_(system::TavrinDebugAssert::throttleLogging.exchange(false)) {}
    ~CapturedDropLines() { system::TavrinDebugAssert::throttleLogging = throttled_; }
    CapturedDropLines(const CapturedDropLines&) = delete;
    CapturedDropLines& operator=(const CapturedDropLines&) = delete;

    size_t Count() const { return CountContaining(""); }
    size_t CountContaining(const std::string& text) const {
        size_t count = 0;
        for (const auto& line : log_.Lines()) {
            count +=
                line.level == static_cast<int>(logging::LogLevel::Warn) && line.message.find(text) != std::string::npos
                    ? 1
                    : 0;
        }
        return count;
    }

private:
    const bool throttled_;
    tavrin::test::CapturingLogSink log_;
};

inline std::string BytesOf(const memory::IBuffer& buffer) {
    std::string bytes(buffer.GetSize(), '\0');
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>(buffer.GetUInt8(i));
    }
    return bytes;
}

// The 188 bytes a packet writes.
inline std::string PacketBytes(const parsing::Packet& packet) {
    return BytesOf(**PacketHelper::TryCreatePayloadMediaData(packet, std::make_shared<memory::BufferFactory>()));
}

inline std::string HexOf(const memory::IBuffer& buffer) {
    std::vector<uint8_t> bytes(buffer.GetSize());
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = buffer.GetUInt8(i);
    }
    return crypto::test::ToHex(bytes);
}

inline std::shared_ptr<const memory::IBuffer> BufferOfHex(const std::string& hex) {
    const std::vector<uint8_t> bytes = crypto::test::FromHex(hex);
    auto buffer = memory::BufferFactory().CreateBuffer(bytes.size(), bytes.size());
    if (!bytes.empty()) {
        buffer->CopyDataToBuffer(0, bytes.data(), bytes.size());
    }
    return buffer;
}

// The message of the TavrinException the call throws (its text without the "file:line: " in front), or
// "no exception".
inline std::string ThrownMessage(const std::function<void()>& call) {
    try {
        call();
    } catch (const system::TavrinException& exception) {
        const std::string text = exception.what();
        const size_t at = text.find(": ");
        return at == std::string::npos ? text : text.substr(at + 2);
    }
    return "no exception";
}

}  // namespace test
}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
