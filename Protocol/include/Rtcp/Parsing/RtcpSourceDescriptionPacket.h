#pragma once

#include "Common/Memory/BufferFragment.h"
#include "Protocol/Rtcp/Parsing/IRtcpPacket.h"
#include "Protocol/Rtcp/Parsing/RtcpSourceDescriptionChunk.h"

#include <memory>
#include <memory_resource>
#include <mutex>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

struct RtcpSourceDescriptionPacketContent {
    RtcpSourceDescriptionPacketContent() = default;
    // Computes the header: version 2, no padding, source count and length from the chunks.
    explicit RtcpSourceDescriptionPacketContent(const std::vector<std::shared_ptr<RtcpSourceDescriptionChunk>>& chunks);
    // The list of chunks takes its storage from the resource.
    explicit RtcpSourceDescriptionPacketContent(std::pmr::memory_resource* resource) : chunks(resource) {}
    // The header alone, as a packet read keeps it.
    explicit RtcpSourceDescriptionPacketContent(const RtcpHeader& readHeader) : header(readHeader) {}

    RtcpHeader header;
    std::pmr::vector<std::shared_ptr<RtcpSourceDescriptionChunk>> chunks;
};

// A source description packet (RFC 3550 section 6.5): up to 31 chunks. The media SSRCs are the
// chunks' SSRCs. A packet as read keeps its chunks' octets and makes the chunks from them when first
// asked for them, on any thread.
class RtcpSourceDescriptionPacket final : public IRtcpPacket {
public:
    static constexpr size_t kMaximumChunks = 31;

    explicit RtcpSourceDescriptionPacket(RtcpSourceDescriptionPacketContent&& content);
    // As read: the first chunk's SSRC; every chunk's SSRC, the first one's included, when there are two
    // or more (empty for one); and the octets after the first SSRC in one fragment, which the reader
    // found to be well-formed chunks.
    RtcpSourceDescriptionPacket(const RtcpHeader& header, rtp::parsing::RtpSsrc firstSsrc,
                                std::pmr::vector<rtp::parsing::RtpSsrc>&& ssrcs, memory::BufferFragment&& body);

    void Print(std::ostream* stream) const override;
    RtcpHeader GetRtcpHeader() const override { return content_.header; }
    RtcpPayloadType GetPayloadType() const override { return RtcpPayloadType::kSourceDescription; }
    RtcpMediaSsrcs GetMediaSsrcs() const override {
        return mediaSsrcs_.empty() ? RtcpMediaSsrcs(&singleMediaSsrc_, singleCount_)
                                   : RtcpMediaSsrcs(mediaSsrcs_.data(), mediaSsrcs_.size());
    }
    size_t GetSize() const override { return size_; }
    bool VerifyValid(std::ostringstream* errors) const override;

    const std::pmr::vector<std::shared_ptr<RtcpSourceDescriptionChunk>>& GetSourceDescriptionChunks() const;
    // visit(ssrc, type, length) for every item in wire order: the SSRC of its chunk, its type and its
    // length octet. A packet as read reads them from its octets without making its chunks.
    template <typename Visit>
    void ForEachItem(Visit&& visit) const;

private:
    void MakeReadChunks() const;

    const RtcpSourceDescriptionPacketContent content_;
    // The SSRC of a packet of one chunk, the usual one, kept here without a list of its own (count 1);
    // count 0 for a packet of none or of more.
    const rtp::parsing::RtpSsrc singleMediaSsrc_;
    const uint8_t singleCount_;
    // Those of two chunks or more, in the storage of the chunks' list, or of the reader; empty otherwise.
    const std::pmr::vector<rtp::parsing::RtpSsrc> mediaSsrcs_;
    // As read: the octets after the first SSRC; empty for a packet built from its chunks.
    const memory::BufferFragment body_;
    const bool read_;
    // The chunks' sizes summed once: the packet never changes.
    const size_t size_;
    // The chunks of a packet as read, made once from its octets.
    mutable std::once_flag readChunksMade_;
    mutable std::pmr::vector<std::shared_ptr<RtcpSourceDescriptionChunk>> readChunks_;
};

template <typename Visit>
void RtcpSourceDescriptionPacket::ForEachItem(Visit&& visit) const {
    if (!read_) {
        for (const auto& chunk : content_.chunks) {
            for (const auto& item : chunk->GetSourceDescriptionItems()) {
                visit(chunk->GetSsrc(), item->GetSourceDescriptionMessageType(), item->GetContentLength());
            }
        }
        return;
    }
    // Well-formed as read: each chunk's items up to its null octet, then its padding to the word; every
    // chunk after the first starts with its SSRC.
    const uint8_t* const bytes = body_.GetBytes();
    const RtcpMediaSsrcs ssrcs = GetMediaSsrcs();
    size_t position = 0;
    for (size_t index = 0; index < ssrcs.size(); ++index) {
        position += index == 0 ? 0 : 4;
        const size_t start = position;
        while (bytes[position] != 0) {
            visit(ssrcs[index], static_cast<RtcpSourceDescriptionMessageType>(bytes[position]), bytes[position + 1]);
            position += 2 + bytes[position + 1];
        }
        position = start + (position - start + 4) / 4 * 4;
    }
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
