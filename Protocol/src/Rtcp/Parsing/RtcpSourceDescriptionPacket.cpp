/*
 * Holds a source description packet in one of two forms, told apart by read_. A packet built from
 * content holds its chunks from the start. A packet that was read holds its SSRCs and the raw
 * octets after the first SSRC, and parses them into chunks when these are first asked for.
 * VerifyValid and Print go through GetSourceDescriptionChunks, so on a read packet they trigger
 * that parsing. The size is fixed at construction in both forms.
 */
#include "Protocol/Rtcp/Parsing/RtcpSourceDescriptionPacket.h"

#include "Common/Memory/Buffer2.h"
#include "Common/Memory/Buffer2View.h"
#include "Common/System/Checks.h"
#include "Rtcp/Parsing/RtcpParsingUtilities.h"
#include "Rtcp/Parsing/RtcpSourceDescriptionChunkReader.h"

#include <string>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

namespace {

template <typename Chunks>
size_t SizeOf(const Chunks& chunks) {
    size_t size = RtcpHeader::kLength;
    for (const auto& chunk : chunks) {
        size += chunk->GetSize();
    }
    return size;
}

using ChunkList = std::pmr::vector<std::shared_ptr<RtcpSourceDescriptionChunk>>;

// For no chunks or several, this gives a default SSRC; singleCount_ tells that apart from a real
// single one.
rtp::parsing::RtpSsrc SingleMediaSsrcOf(const ChunkList& chunks) {
    return chunks.size() == 1 ? chunks.front()->GetSsrc() : rtp::parsing::RtpSsrc();
}

// Listed for two chunks or more only.
std::pmr::vector<rtp::parsing::RtpSsrc> MediaSsrcsOf(const ChunkList& chunks) {
    // Uses the memory resource of the chunk list, so both lists draw on the same one.
    std::pmr::vector<rtp::parsing::RtpSsrc> ssrcs(chunks.get_allocator());
    if (chunks.size() < 2) {
        return ssrcs;
    }
    ssrcs.reserve(chunks.size());
    for (const auto& chunk : chunks) {
        ssrcs.push_back(chunk->GetSsrc());
    }
    return ssrcs;
}

}  // namespace

// Derives the header from the chunks, so that the source count and the length field agree with
// them.
RtcpSourceDescriptionPacketContent::RtcpSourceDescriptionPacketContent(
    const std::vector<std::shared_ptr<RtcpSourceDescriptionChunk>>& chunksToSend)
    : chunks(chunksToSend.begin(), chunksToSend.end()) {
    // The remainder keeps the count within its five bits, clear of the padding and version bits.
    // Three chunks under version 2 give 0x83; 33 chunks would give a count of 1, and VerifyValid
    // refuses such a packet.
    header.firstByte = static_cast<uint8_t>(RtcpHeader::kVersion << 6 | (chunks.size() % 32));
    header.payloadType = RtcpPayloadType::kSourceDescription;
    // The field counts 32-bit words less one: a header of 4 octets and a chunk of 12 make 16
    // octets, so 3. A packet above 262144 octets does not fit the field and is refused by
    // VerifyValid.
    header.length = static_cast<uint16_t>(SizeOf(chunks) / 4 - 1);
}

// The other members are worked out from content_, as the parameter has been moved from. The header
// is kept as given, not derived again from the chunks.
RtcpSourceDescriptionPacket::RtcpSourceDescriptionPacket(RtcpSourceDescriptionPacketContent&& content)
    : content_(std::move(content)),
      singleMediaSsrc_(SingleMediaSsrcOf(content_.chunks)),
      singleCount_(content_.chunks.size() == 1 ? 1 : 0),
      mediaSsrcs_(MediaSsrcsOf(content_.chunks)),
      read_(false),
      size_(SizeOf(content_.chunks)) {}

// An empty list means exactly one chunk, whose SSRC is firstSsrc; otherwise the list holds all
// SSRCs, the first included. The list must be tested before it is moved into mediaSsrcs_. The size
// adds 4 for the first SSRC, which the body leaves out.
RtcpSourceDescriptionPacket::RtcpSourceDescriptionPacket(const RtcpHeader& header, rtp::parsing::RtpSsrc firstSsrc,
                                                         std::pmr::vector<rtp::parsing::RtpSsrc>&& ssrcs,
                                                         memory::BufferFragment&& body)
    : content_(header),
      singleMediaSsrc_(ssrcs.empty() ? firstSsrc : rtp::parsing::RtpSsrc()),
      singleCount_(ssrcs.empty() ? 1 : 0),
      mediaSsrcs_(std::move(ssrcs)),
      body_(std::move(body)),
      read_(true),
      size_(RtcpHeader::kLength + 4 + body_.size) {}

// For a read packet, concurrent first calls make the chunks once, and the others wait until that
// is done. The list does not change afterwards, so the reference stays good as long as the packet.
const std::pmr::vector<std::shared_ptr<RtcpSourceDescriptionChunk>>&
RtcpSourceDescriptionPacket::GetSourceDescriptionChunks() const {
    if (!read_) {
        return content_.chunks;
    }
    std::call_once(readChunksMade_, [this] { MakeReadChunks(); });
    return readChunks_;
}

// Walks the body with the SSRCs kept from reading. If the first chunk takes 8 octets after its
// SSRC, the second one's SSRC lies at 8 and its items start at 12.
void RtcpSourceDescriptionPacket::MakeReadChunks() const {
    // The octets were read as chunks already, so every chunk reads again as it did then.
    const RtcpSourceDescriptionChunkReader reader;
    // The view below refers to this buffer, so the buffer has to stay alive until the last chunk
    // is made.
    const memory::Buffer2 octets{memory::BufferFragment(body_)};
    const memory::Buffer2View<const uint8_t*> body(octets);
    const RtcpMediaSsrcs ssrcs = GetMediaSsrcs();
    readChunks_.reserve(ssrcs.size());
    size_t offset = 0;
    for (size_t index = 0; index < ssrcs.size(); ++index) {
        // Every chunk after the first starts with its SSRC.
        offset += index == 0 ? 0 : 4;
        size_t consumed = 0;
        std::shared_ptr<RtcpSourceDescriptionChunk> chunk;
        // The slice runs to the end of the body, not of the chunk; the reader finds the chunk's
        // end and returns it in consumed.
        const bool made = reader.TryRead(ssrcs[index], body.Slice(offset, body.GetSize() - offset), &consumed, &chunk);
        TAVRIN_DEBUG_ASSERT(made, "A chunk of " << content_.header << " no longer reads");
        // The chunks made so far remain, and since call_once counts a normal return as done, there
        // is no second attempt.
        if (!made) {
            return;
        }
        readChunks_.push_back(std::move(chunk));
        offset += consumed;
    }
}

// Gathers every fault before answering, so that one message can list them all.
bool RtcpSourceDescriptionPacket::VerifyValid(std::ostringstream* errors) const {
    std::vector<std::string> found;
    const auto& chunks = GetSourceDescriptionChunks();
    if (chunks.size() > kMaximumChunks) {
        found.push_back("Too many chunks: [" + std::to_string(chunks.size()) +
                        "]. Maximum is 31 due to 5-bit Source Count field.");
    }
    for (const auto& chunk : chunks) {
        for (const auto& item : chunk->GetSourceDescriptionItems()) {
            // An item's size includes its type and length octets, hence the 2. This catches a text
            // whose length did not fit in one octet.
            if (item->GetSize() - 2 != item->GetContentLength()) {
                found.push_back("Item of chunk [" + std::to_string(chunk->GetSsrc().GetValue()) + "] holds [" +
                                std::to_string(item->GetSize() - 2) + "] octets, but its length octet is [" +
                                std::to_string(item->GetContentLength()) + "].");
            }
        }
    }
    const size_t size = GetSize();
    // 262144 octets are 65536 words, which less one is 65535, the most that 16 bits hold. The size
    // is tested first, so the calculation runs only for sizes the field can express.
    if (size > 262144 || content_.header.length != RtcpParsingUtilities::CalculateRtcpLengthFieldFromNumBytes(size)) {
        found.push_back(
            "The length field must be consistent with the actual length of the packet. Length field contains [" +
            std::to_string(content_.header.length) + "]. Calculated length - 1 is [" + std::to_string(size / 4 - 1) +
            "].");
    }
    if (found.empty()) {
        return true;
    }
    // A null stream asks for the verdict alone, without building the text.
    if (errors != nullptr) {
        RtcpParsingUtilities::BuildErrorMessage(found, errors);
    }
    return false;
}

void RtcpSourceDescriptionPacket::Print(std::ostream* stream) const {
    *stream << "RtcpSourceDescriptionPacket[RtcpSourceDescriptionPacketHeader[" << content_.header
            << "], RtcpSourceDescriptionChunks[";
    const auto& chunks = GetSourceDescriptionChunks();
    for (size_t index = 0; index < chunks.size(); ++index) {
        *stream << (index == 0 ? "" : ", ");
        chunks[index]->Print(stream);
    }
    *stream << "]]";
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
