// Received RTP and RTCP read as a peer reads them, against GStreamer's readers in alternating blocks
// of the same run, on real packets of the interoperability corpus:
//  - RTP: the header, its fields and one header-extension element looked up by id (one-byte and
//    two-byte forms), against gst_rtp_buffer_map, the getters and the extension lookup;
//  - RTCP: a compound read and walked (every packet's type, length and sources, and the description
//    items' lengths), against gst_rtcp_buffer_validate_data_reduced, gst_rtcp_buffer_map and the packet
//    walk with the getters of each packet type.
// The buffers are made once; each call reads a shallow copy (ours) or maps the same GstBuffer.
#include "Common/Memory/Buffer2.h"
#include "Common/Memory/Buffer2View.h"
#include "Common/Memory/BufferFactory.h"
#include "Protocol/Crypto/IDtlsContextRetriever.h"
#include "Protocol/Crypto/SrtpProtectionProfile.h"
#include "Protocol/Rtcp/Parsing/RtcpSourceDescriptionPacket.h"
#include "Rtcp/Parsing/RtcpMessageReaderFactory.h"
#include "Rtp/Parsing/RtpMessageReaderFactory.h"

#include "Support/InteropCorpus.h"
#include "Support/Race.h"

#include <benchmark/benchmark.h>
#include <gst/gst.h>
#include <gst/rtp/gstrtcpbuffer.h>
#include <gst/rtp/gstrtpbuffer.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace tavrin::protocol;
using tavrin::memory::Buffer2;

// Plain RTP: no SRTP framing.
class PlainRetriever : public tavrin::protocol::crypto::IDtlsContextRetriever {
public:
    void Print(std::ostream* stream) const override { *stream << "PlainRetriever"; }
    bool IsEnabled() const override { return false; }
    bool TryGetProtectionProfilesAndCryptoKeys(
        tavrin::protocol::crypto::CryptoType,
        std::vector<tavrin::protocol::crypto::ProtectionProfileAndCryptoKey>*) const override {
        return false;
    }
    // Reports failure and leaves the output untouched, in keeping with IsEnabled being false.
    bool TryGetVerifiedProtectionProfileAndCryptoKey(
        tavrin::protocol::crypto::CryptoType, tavrin::protocol::crypto::ProtectionProfileAndCryptoKey*) const override {
        return false;
    }
    void SetVerifiedProtectionProfileAndCryptoKey(
        tavrin::protocol::crypto::CryptoType, const tavrin::protocol::crypto::ProtectionProfileAndCryptoKey&) override {
    }
};

// A packet of the corpus in both readers' buffers.
class Packet {
public:
    // Reads the file once and sets up both buffers. If the read fails, theirs_ stays null, and
    // callers must check IsRead before using either buffer.
    Packet(benchmark::State& state, const std::string& path) {
        // A function-local static runs gst_init once per process, before the first GstBuffer is
        // made; the comma expression merely gives the flag a value.
        static const bool initialized = (gst_init(nullptr, nullptr), true);
        (void)initialized;
        if (!tavrin::bench::TryReadCorpusFile(state, path, &bytes_)) {
            return;
        }
        ours_ = factory_.CreateBuffer2(bytes_.size(), factory_.CalculateBufferCapacity(bytes_.size()));
        std::memcpy(ours_.GetFragment(0).GetBytes(), bytes_.data(), bytes_.size());
        // Wraps bytes_ in place: no copy is made and no release callback is given. So bytes_ must
        // not be changed or reallocated while the GstBuffer lives, whereas ours_ holds its own
        // copy.
        theirs_ = gst_buffer_new_wrapped_full(GST_MEMORY_FLAG_READONLY, bytes_.data(), bytes_.size(), 0, bytes_.size(),
                                              nullptr, nullptr);
    }
    // The destructor body runs before the members are destroyed, so this reference is dropped
    // while bytes_ still exists. The null check covers a file that could not be read.
    ~Packet() {
        if (theirs_ != nullptr) {
            gst_buffer_unref(theirs_);
        }
    }
    // A copy would share theirs_, unref it a second time, and point into the other object's
    // bytes_.
    Packet(const Packet&) = delete;
    Packet& operator=(const Packet&) = delete;

    bool IsRead() const { return theirs_ != nullptr; }
    const Buffer2& Ours() const { return ours_; }
    GstBuffer* Theirs() const { return theirs_; }
    const std::string& Bytes() const { return bytes_; }

private:
    // Declared above ours_, so the buffer is destroyed before the factory that made it.
    tavrin::memory::BufferFactory factory_;
    std::string bytes_;
    Buffer2 ours_;
    GstBuffer* theirs_ = nullptr;
};

// One corpus packet and the element to look up in it. twoByte only selects the GStreamer function;
// our reader goes through the same Find for both forms.
struct RtpCase {
    const char* path;
    uint8_t elementId;
    bool twoByte;
};

void BM_RtpHeaderAndExtensionReadAgainstGStreamer(benchmark::State& state, RtpCase rtpCase) {
    const Packet packet(state, rtpCase.path);
    if (!packet.IsRead()) {
        return;
    }
    const auto reader = rtp::parsing::RtpMessageReaderFactory().CreateRtpReader();
    const auto retriever = std::make_shared<const PlainRetriever>();
    // Running totals over all calls. Each side adds the same fields, so equal totals at the end
    // show that the readers agree; this holds only if both sides are called equally often.
    uint64_t ours = 0;
    uint64_t theirs = 0;
    bool read = true;
    // Reused from packet to packet, as a receive road holds it.
    rtp::parsing::RtpMessage message;
    tavrin::bench::RaceReference(
        state,
        [&](uint64_t) {
            // The buffer is handed over as a fresh shallow copy, leaving the packet intact for the
            // next call. A missing extension counts as a failed read, because the lookup below
            // dereferences it.
            if (!reader->TryBuildMessage(packet.Ours().CreateShallowCopy(), retriever, 0, &message) ||
                !message.headerExtension) {
                read = false;
                return;
            }
            const auto& header = message.header;
            ours += header.ssrc + header.sequenceNumber + header.timestamp + header.GetPayloadType() +
                    header.GetMarker() + header.GetCsrcCount() + message.payload.GetTotalSize();
            const auto* element = message.headerExtension->elements.Find(rtpCase.elementId);
            // 1000 marks an element that was not found. An element length fits in one byte, so the
            // marker cannot be mistaken for a real length, and an empty element, which adds 0,
            // stays distinct from a missing one.
            ours += element != nullptr ? element->length : 1000;
        },
        [&](uint64_t) {
            GstRTPBuffer rtp = GST_RTP_BUFFER_INIT;
            // A failed map leaves nothing to unmap, so returning early here is balanced.
            if (!gst_rtp_buffer_map(packet.Theirs(), GST_MAP_READ, &rtp)) {
                read = false;
                return;
            }
            theirs += gst_rtp_buffer_get_ssrc(&rtp) + gst_rtp_buffer_get_seq(&rtp) +
                      gst_rtp_buffer_get_timestamp(&rtp) + gst_rtp_buffer_get_payload_type(&rtp) +
                      gst_rtp_buffer_get_marker(&rtp) + gst_rtp_buffer_get_csrc_count(&rtp) +
                      gst_rtp_buffer_get_payload_len(&rtp);
            gpointer data = nullptr;
            guint size = 0;
            guint8 applicationBits = 0;
            // The 0 asks for the first element with this id. The two-byte call also reports
            // application bits, which our side has no counterpart for, so they are left out of the
            // sum.
            const gboolean found =
                rtpCase.twoByte ? gst_rtp_buffer_get_extension_twobytes_header(&rtp, &applicationBits,
                                                                               rtpCase.elementId, 0, &data, &size)
                                : gst_rtp_buffer_get_extension_onebyte_header(&rtp, rtpCase.elementId, 0, &data, &size);
            theirs += found ? size : 1000;
            // Ends the mapping taken at the top of this call; data points into it and must not be
            // used afterwards.
            gst_rtp_buffer_unmap(&rtp);
        });
    // Checked once after the race, so the comparison adds nothing to the calls themselves. Any
    // single failed read sets the flag for the whole run.
    if (!read || ours != theirs) {
        state.SkipWithError("the readers disagree or a packet did not read");
    }
}
// With UseManualTime the library reports the times handed to it rather than its own clock, so the
// two sides of the race can be timed apart.
BENCHMARK_CAPTURE(BM_RtpHeaderAndExtensionReadAgainstGStreamer, OneByte, RtpCase{"rtp/pion_onebyte_ext.bin", 5, false})
    ->UseManualTime();
BENCHMARK_CAPTURE(BM_RtpHeaderAndExtensionReadAgainstGStreamer, TwoByte, RtpCase{"rtp/pion_twobyte_ext.bin", 5, true})
    ->UseManualTime();

// GStreamer's walk of a compound: every packet's header and the sources its type names.
uint64_t WalkTheirs(GstBuffer* buffer) {
    // The packet cursor used below refers to this mapping, so the whole walk has to finish before
    // the unmap at the end. A buffer that cannot be mapped gives 0.
    GstRTCPBuffer rtcp = GST_RTCP_BUFFER_INIT;
    if (!gst_rtcp_buffer_map(buffer, GST_MAP_READ, &rtcp)) {
        return 0;
    }
    uint64_t sum = 0;
    GstRTCPPacket packet;
    for (gboolean more = gst_rtcp_buffer_get_first_packet(&rtcp, &packet); more;
         more = gst_rtcp_packet_move_to_next(&packet)) {
        const GstRTCPType type = gst_rtcp_packet_get_type(&packet);
        // The length field counts 32-bit words minus one, so adding 1 and multiplying by 4 gives
        // bytes with the header included: a field of 7 means 32 bytes.
        sum += type + 4 * (gst_rtcp_packet_get_length(&packet) + 1);
        switch (type) {
            // Sender and receiver reports carry the same report blocks and differ only in how the
            // sender's SSRC is fetched, so they share this branch.
            case GST_RTCP_TYPE_SR:
            case GST_RTCP_TYPE_RR: {
                guint32 ssrc = 0;
                if (type == GST_RTCP_TYPE_SR) {
                    guint64 ntp = 0;
                    guint32 rtpTime = 0;
                    guint32 packets = 0;
                    guint32 octets = 0;
                    gst_rtcp_packet_sr_get_sender_info(&packet, &ssrc, &ntp, &rtpTime, &packets, &octets);
                } else {
                    ssrc = gst_rtcp_packet_rr_get_ssrc(&packet);
                }
                sum += ssrc;
                for (guint block = 0; block < gst_rtcp_packet_get_rb_count(&packet); ++block) {
                    guint32 source = 0;
                    guint8 fraction = 0;
                    gint32 lost = 0;
                    guint32 highest = 0;
                    guint32 jitter = 0;
                    guint32 lsr = 0;
                    guint32 dlsr = 0;
                    // Every field of the block is decoded, though only the source goes into the
                    // sum.
                    gst_rtcp_packet_get_rb(&packet, block, &source, &fraction, &lost, &highest, &jitter, &lsr, &dlsr);
                    sum += source;
                }
                break;
            }
            // Two nested cursors: an item is one source's chunk, an entry is one description
            // within it. first_entry starts from the current item, so it has to be called again
            // after each next_item.
            case GST_RTCP_TYPE_SDES:
                for (gboolean item = gst_rtcp_packet_sdes_first_item(&packet); item;
                     item = gst_rtcp_packet_sdes_next_item(&packet)) {
                    sum += gst_rtcp_packet_sdes_get_ssrc(&packet);
                    for (gboolean entry = gst_rtcp_packet_sdes_first_entry(&packet); entry;
                         entry = gst_rtcp_packet_sdes_next_entry(&packet)) {
                        GstRTCPSDESType entryType = GST_RTCP_SDES_INVALID;
                        guint8 length = 0;
                        guint8* data = nullptr;
                        gst_rtcp_packet_sdes_get_entry(&packet, &entryType, &length, &data);
                        // Only the length is added; the text itself is not read, as on our side.
                        sum += length;
                    }
                }
                break;
            case GST_RTCP_TYPE_BYE:
                for (guint source = 0; source < gst_rtcp_packet_bye_get_ssrc_count(&packet); ++source) {
                    sum += gst_rtcp_packet_bye_get_nth_ssrc(&packet, source);
                }
                break;
            // Both feedback types have the same fixed part, two SSRCs, followed by control
            // information whose length is counted in 32-bit words.
            case GST_RTCP_TYPE_RTPFB:
            case GST_RTCP_TYPE_PSFB:
                sum += gst_rtcp_packet_fb_get_sender_ssrc(&packet) + gst_rtcp_packet_fb_get_media_ssrc(&packet) +
                       gst_rtcp_packet_fb_get_fci_length(&packet);
                // The pointer is not part of the sum, so it is passed here to keep the compiler
                // from dropping the call.
                benchmark::DoNotOptimize(gst_rtcp_packet_fb_get_fci(&packet));
                break;
            case GST_RTCP_TYPE_APP:
                sum += gst_rtcp_packet_app_get_ssrc(&packet) + gst_rtcp_packet_app_get_data_length(&packet);
                benchmark::DoNotOptimize(gst_rtcp_packet_app_get_name(&packet));
                break;
            // Other types add just their type and length, which were summed before the switch.
            default:
                break;
        }
    }
    gst_rtcp_buffer_unmap(&rtcp);
    return sum;
}

void BM_RtcpCompoundReadAndWalkAgainstGStreamer(benchmark::State& state, const char* path) {
    const Packet packet(state, path);
    if (!packet.IsRead()) {
        return;
    }
    // The message reader gets a buffer factory of its own, separate from the one inside Packet.
    const auto bufferFactory = std::make_shared<tavrin::memory::BufferFactory>();
    const rtcp::parsing::RtcpMessageReaderFactory factory(bufferFactory);
    // Held as a plain reference, so factory has to stay in scope for as long as the reader is
    // used.
    const auto& reader = *factory.GetDecryptedCompoundMessageReader();
    const auto* bytes = reinterpret_cast<guint8*>(const_cast<char*>(packet.Bytes().data()));
    const auto size = static_cast<guint>(packet.Bytes().size());
    size_t packets = 0;
    bool read = true;
    // Unlike the RTP race, the two sums are not compared: each side keeps its sum local and only
    // has to keep the work from being optimised away. What is checked is that both sides could
    // read the packet.
    tavrin::bench::RaceReference(
        state,
        [&](uint64_t) {
            std::shared_ptr<rtcp::parsing::RtcpDecryptedCompoundMessage> message;
            // This reader takes a view over the existing buffer, so no shallow copy is needed. The
            // message starts empty in each call.
            if (!reader.TryBuildMessage(tavrin::memory::Buffer2View<const uint8_t*>(packet.Ours()), 0, &message)) {
                read = false;
                return;
            }
            uint64_t sum = 0;
            for (const auto& each : message->GetPackets()) {
                sum += each->GetRtcpHeader().GetPacketLength() + static_cast<uint64_t>(each->GetPayloadType());
                for (const auto& source : each->GetMediaSsrcs()) {
                    sum += source.GetValue();
                }
                // The items' lengths, as the reference reads its entries (a padded description is kept
                // whole, as another class).
                const auto* sdes = each->GetPayloadType() == rtcp::parsing::RtcpPayloadType::kSourceDescription
                                       ? dynamic_cast<const rtcp::parsing::RtcpSourceDescriptionPacket*>(each.get())
                                       : nullptr;
                if (sdes != nullptr) {
                    sdes->ForEachItem([&sum](rtp::parsing::RtpSsrc, rtcp::parsing::RtcpSourceDescriptionMessageType,
                                             uint8_t length) { sum += length; });
                }
            }
            // Assigned, not added up: each call reads the same compound, so the value is simply
            // its packet count.
            packets = message->GetPackets().size();
            benchmark::DoNotOptimize(sum);
        },
        [&](uint64_t) {
            // The reduced-size rules (RFC 5506) also take a feedback packet on its own.
            if (!gst_rtcp_buffer_validate_data_reduced(const_cast<guint8*>(bytes), size)) {
                read = false;
                return;
            }
            benchmark::DoNotOptimize(WalkTheirs(packet.Theirs()));
        });
    if (!read) {
        state.SkipWithError("the compound did not read");
    }
    // Reported so that times for compounds with different numbers of packets can be put in
    // proportion.
    state.counters["packets"] = static_cast<double>(packets);
}
// The registrations differ only in the corpus file; the readers and the walk are the same for
// each.
BENCHMARK_CAPTURE(BM_RtcpCompoundReadAndWalkAgainstGStreamer, RrSdesByePliRrrApp,
                  "rtcp/pion_compound_rr_sdes_bye_pli_rrr_app.bin")
    ->UseManualTime();
BENCHMARK_CAPTURE(BM_RtcpCompoundReadAndWalkAgainstGStreamer, SrSdes, "rtcp/pion_compound_sr_sdes.bin")
    ->UseManualTime();
BENCHMARK_CAPTURE(BM_RtcpCompoundReadAndWalkAgainstGStreamer, TransportCc, "rtcp/pion_transport_cc_example1.bin")
    ->UseManualTime();

}  // namespace
