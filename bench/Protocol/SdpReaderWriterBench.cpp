// SDP text reader and writer on a browser-style offer of about 6 KB with three sections (audio,
// video with rtx, red and ulpfec, data channel), against a copy of the same text and a cut into
// lines in the same run, with allocations counted per parse and per write. Then the real reference:
// a browser's offer of the interoperability corpus (Safari's, 4.8 KB: audio, video with rtx, red
// and ulpfec, data channel) read and written by us and by GStreamer's SDP library
// (gst_sdp_message_parse_buffer, gst_sdp_message_as_text) in alternating blocks of the same run.
#include "Common/Disposable/DisposableFactory.h"
#include "Protocol/Sdp/SdpObjectFactory.h"

#include "Support/AllocationCounter.h"
#include "Support/InteropCorpus.h"
#include "Support/Race.h"

#include <benchmark/benchmark.h>
#include <glib.h>
#include <gst/sdp/gstsdpmessage.h>

#include <memory>
#include <string>
#include <string_view>

namespace {

using namespace tavrin;
using namespace tavrin::protocol::sdp;

// Builds the text from one session part and three media parts. Each piece ends in a line feed, so
// the next can be appended directly, and the lines end in a bare line feed without a carriage
// return.
std::string MakeOffer() {
    // The block is repeated in all three sections. It opens with the connection line because SDP
    // wants that line after the media line and ahead of the section's attributes, so it must be
    // appended right behind each "m=" line.
    const std::string transport =
        "c=IN IP4 203.0.113.7\n"
        "a=rtcp:9 IN IP4 0.0.0.0\n"
        "a=candidate:2999745851 1 udp 2122260223 192.168.1.10 54321 typ host generation 0 network-id 1 "
        "network-cost 10\n"
        "a=candidate:1a2b3c4d 1 udp 2122194687 4b5e9c1d-7a3f-4e21-9c0b-2f8d6a1e3b47.local 54322 typ host "
        "generation 0 network-id 2\n"
        "a=candidate:842163049 1 udp 1686052607 203.0.113.7 54321 typ srflx raddr 192.168.1.10 rport 54321 "
        "generation 0 network-id 1 network-cost 10\n"
        "a=candidate:4233069003 1 tcp 1518280447 192.168.1.10 9 typ host tcptype active generation 0 network-id 1\n"
        "a=candidate:3367412102 1 udp 41885695 198.51.100.20 3478 typ relay raddr 203.0.113.7 rport 54321 "
        "generation 0 network-id 1 network-cost 10\n"
        "a=candidate:2157334355 1 udp 2122129151 2001:db8::1:10 54323 typ host generation 0 network-id 3\n"
        "a=ice-ufrag:4ZcD\n"
        "a=ice-pwd:2/1muCWoOi3uLifh0NuRHlrq\n"
        "a=ice-options:trickle\n"
        "a=fingerprint:sha-256 75:74:5A:A6:A4:E5:52:F4:A7:67:4C:01:C7:EE:91:3F:21:3D:A2:E3:53:7B:6F:30:86:F2:30:AA:65:"
        "FB:04:24\n"
        "a=setup:actpass\n";
    // The BUNDLE group names the mids 0, 1 and 2, which the three sections below declare. The
    // blank before "WMS" matters too: BM_WriteOffer relies on the written text being exactly one
    // byte shorter.
    std::string offer =
        "v=0\no=- 4611731400430051336 2 IN IP4 127.0.0.1\ns=-\nt=0 0\na=group:BUNDLE 0 1 2\n"
        "a=extmap-allow-mixed\na=msid-semantic: WMS stream1\n";
    // Each of the nine payload types on the media line has its rtpmap below, including static ones
    // such as 0 and 8 that could do without. A type added to one place belongs in the other.
    offer += "m=audio 54321 UDP/TLS/RTP/SAVPF 111 63 103 9 0 8 13 110 126\n" + transport +
             "a=mid:0\n"
             "a=extmap:1 urn:ietf:params:rtp-hdrext:ssrc-audio-level\n"
             "a=extmap:2 http://www.webrtc.org/experiments/rtp-hdrext/abs-send-time\n"
             "a=extmap:3 http://www.ietf.org/id/draft-holmer-rmcat-transport-wide-cc-extensions-01\n"
             "a=extmap:4 urn:ietf:params:rtp-hdrext:sdes:mid\n"
             "a=sendrecv\na=msid:stream1 audio1\na=rtcp-mux\n"
             "a=rtpmap:111 opus/48000/2\na=rtcp-fb:111 transport-cc\na=fmtp:111 minptime=10;useinbandfec=1\n"
             "a=rtpmap:63 red/48000/2\na=fmtp:63 111/111\na=rtpmap:103 ISAC/16000\na=rtpmap:9 G722/8000\n"
             "a=rtpmap:0 PCMU/8000\na=rtpmap:8 PCMA/8000\na=rtpmap:13 CN/8000\n"
             "a=rtpmap:110 telephone-event/48000\na=rtpmap:126 telephone-event/8000\n"
             "a=ssrc:1001 cname:YZcxBwerFFm6GH69\na=ssrc:1001 msid:stream1 audio1\n";
    // The ten payload types are the four codecs and their four rtx partners from the loop below,
    // then 124 and 123 for red and ulpfec. The extension ids 2, 3 and 4 carry the same URIs as in
    // the audio section, as bundled sections require.
    offer += "m=video 54321 UDP/TLS/RTP/SAVPF 96 97 102 103 127 125 108 109 124 123\n" + transport +
             "a=mid:1\n"
             "a=extmap:14 urn:ietf:params:rtp-hdrext:toffset\n"
             "a=extmap:2 http://www.webrtc.org/experiments/rtp-hdrext/abs-send-time\n"
             "a=extmap:13 urn:3gpp:video-orientation\n"
             "a=extmap:3 http://www.ietf.org/id/draft-holmer-rmcat-transport-wide-cc-extensions-01\n"
             "a=extmap:5 http://www.webrtc.org/experiments/rtp-hdrext/playout-delay\n"
             "a=extmap:4 urn:ietf:params:rtp-hdrext:sdes:mid\n"
             "a=extmap:6 http://www.webrtc.org/experiments/rtp-hdrext/video-content-type\n"
             "a=extmap:7 http://www.webrtc.org/experiments/rtp-hdrext/video-timing\n"
             "a=extmap:8 http://www.webrtc.org/experiments/rtp-hdrext/color-space\n"
             "a=extmap:10 urn:ietf:params:rtp-hdrext:sdes:rtp-stream-id\n"
             "a=extmap:11 urn:ietf:params:rtp-hdrext:sdes:repaired-rtp-stream-id\n"
             "a=sendrecv\na=msid:stream1 video1\na=rtcp-mux\na=rtcp-rsize\n";
    const char* videoCodecs[][2] = {{"96", "VP8"}, {"102", "H264"}, {"127", "H264"}, {"108", "VP9"}};
    // Runs parallel to videoCodecs: the entry at the same index is the retransmission type of that
    // codec, so both arrays must keep the same length and order.
    const char* rtx[] = {"97", "103", "125", "109"};
    // A pass writes one rtpmap, five feedback lines and two rtx lines, and one fmtp more for H264.
    // That makes 8 + 9 + 9 + 8 = 34 lines over the four codecs.
    for (int i = 0; i < 4; ++i) {
        const std::string pt = videoCodecs[i][0];
        offer += "a=rtpmap:" + pt + " " + videoCodecs[i][1] + "/90000\n";
        for (const char* feedback : {"goog-remb", "transport-cc", "ccm fir", "nack", "nack pli"}) {
            offer += "a=rtcp-fb:" + pt + " " + feedback + "\n";
        }
        // The table holds C strings, so one side is turned into a std::string to compare the
        // characters and not the pointers.
        if (std::string(videoCodecs[i][1]) == "H264") {
            offer += "a=fmtp:" + pt + " level-asymmetry-allowed=1;packetization-mode=1;profile-level-id=42e01f\n";
        }
        // For the first codec this gives "a=rtpmap:97 rtx/90000" and "a=fmtp:97 apt=96", where apt
        // points back to the type being repaired.
        offer += "a=rtpmap:" + std::string(rtx[i]) + " rtx/90000\na=fmtp:" + rtx[i] + " apt=" + pt + "\n";
    }
    // The FID group ties the media stream 2002 to its retransmission stream 2003. Both carry the
    // same cname and msid because they belong to one source.
    offer +=
        "a=rtpmap:124 red/90000\na=rtpmap:123 ulpfec/90000\n"
        "a=ssrc-group:FID 2002 2003\na=ssrc:2002 cname:YZcxBwerFFm6GH69\na=ssrc:2002 msid:stream1 video1\n"
        "a=ssrc:2003 cname:YZcxBwerFFm6GH69\na=ssrc:2003 msid:stream1 video1\n";
    // The data section has no codecs or SSRCs. Its format is a name instead of a payload number,
    // and the SCTP port stands in an attribute of its own.
    offer += "m=application 54321 UDP/DTLS/SCTP webrtc-datachannel\n" + transport +
             "a=mid:2\na=sctp-port:5000\na=max-message-size:262144\n";
    return offer;
}

// Built once and then shared, so the loops that call this pay only for the check of the static and
// not for putting the text together.
const std::string& Offer() {
    static const std::string offer = MakeOffer();
    return offer;
}

// The disposable factory is declared first because both builder factories take it. The object
// factory is made once, so the creation of its parts is not in the figures after the first use.
const SdpObjectFactory& Factory() {
    static const auto disposables = std::make_shared<disposable::DisposableFactory>();
    static const SdpObjectFactory factory(std::make_shared<const SdpBuilderFactory>(disposables),
                                          std::make_shared<const SdpMediaBuilderFactory>(disposables),
                                          std::make_shared<const SdpLineFactory>(),
                                          std::make_shared<logging::Logger>("SdpBench", boost::none, false));
    return factory;
}

// Called after the loop, since the iteration count must be final. Throughput is reckoned from the
// size of the offer text for reading and writing alike, so the bytes per second of these
// benchmarks share one base.
void Rates(benchmark::State& state, const char* name) {
    state.counters[name] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Offer().size()));
    state.counters["bytes"] = static_cast<double>(Offer().size());
}

void BM_Reference_CopyText(benchmark::State& state) {
    {
        bench::AllocationScope allocations(state);
        for (auto _ : state) {
            // The text is far longer than a string's internal buffer, so each copy needs heap
            // memory. DoNotOptimize on the data keeps the compiler from dropping the unused copy.
            std::string copy = Offer();
            benchmark::DoNotOptimize(copy.data());
        }
    }
    Rates(state, "copies/s");
}
BENCHMARK(BM_Reference_CopyText);

// Cutting the text into lines without reading them: the floor of any line-based reader.
void BM_Reference_CutLines(benchmark::State& state) {
    {
        bench::AllocationScope allocations(state);
        for (auto _ : state) {
            // The view only moves over the shared text, so the cutting itself allocates nothing.
            std::string_view rest = Offer();
            std::size_t lines = 0;
            while (!rest.empty()) {
                const std::size_t end = rest.find('\n');
                // A last piece without a line feed still counts as a line, while a final line feed
                // does not open an empty one: "a\nb" and "a\nb\n" both give 2.
                rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
                ++lines;
            }
            benchmark::DoNotOptimize(lines);
        }
    }
    Rates(state, "cuts/s");
}
BENCHMARK(BM_Reference_CutLines);

void BM_ReadOffer(benchmark::State& state) {
    const auto& reader = *Factory().GetReader();
    {
        bench::AllocationScope allocations(state);
        for (auto _ : state) {
            // Declared inside the loop, so the description is also destroyed in each iteration.
            // The time per parse therefore includes freeing the whole object.
            std::shared_ptr<Sdp> sdp;
            // SkipWithError only marks the run as failed and does not leave the loop, hence the
            // break.
            if (!reader.TryRead(Offer(), &sdp)) {
                state.SkipWithError("the offer did not read");
                break;
            }
            benchmark::DoNotOptimize(sdp.get());
        }
    }
    Rates(state, "parses/s");
}
BENCHMARK(BM_ReadOffer);

// Before timing, the offer is read, written once and read again, so the loop measures a writer
// whose output has the expected length and can be parsed.
void BM_WriteOffer(benchmark::State& state) {
    std::shared_ptr<Sdp> sdp;
    if (!Factory().GetReader()->TryRead(Offer(), &sdp)) {
        state.SkipWithError("the offer did not read");
        return;
    }
    const auto& writer = *Factory().GetWriter();
    // The checking write below already grows this string to the full size. The loop reuses it, so
    // the growth of the output is not charged to the timed writes.
    std::string text;
    std::shared_ptr<Sdp> again;
    // The writer drops the blank that the browser put before "WMS"; the rest comes back as it was.
    if (!writer.TryWrite(*sdp, &text) || text.size() + 1 != Offer().size() ||
        !Factory().GetReader()->TryRead(text, &again)) {
        state.SkipWithError("the offer did not write back");
        return;
    }
    {
        bench::AllocationScope allocations(state);
        for (auto _ : state) {
            // Empties the string but keeps its memory, so each write starts from nothing without a
            // new buffer for the text.
            text.clear();
            writer.TryWrite(*sdp, &text);
            benchmark::DoNotOptimize(text.data());
        }
    }
    Rates(state, "writes/s");
}
BENCHMARK(BM_WriteOffer);

// The corpus offer of a browser, as it reached a peer.
constexpr const char* kBrowserOffer = "sdp/aiortc_safari.sdp";

void BM_ReadBrowserOfferAgainstGStreamer(benchmark::State& state) {
    std::string offer;
    // Without the corpus file there is nothing to compare, so the body returns before the race
    // begins.
    if (!bench::TryReadCorpusFile(state, kBrowserOffer, &offer)) {
        return;
    }
    const auto& reader = *Factory().GetReader();
    // Shared by both sides of the race. The &= makes one failed read stick for good, and the flag
    // is looked at once after the race, so no reporting happens inside the timed callbacks.
    bool read = true;
    bench::RaceReference(
        state,
        [&](uint64_t) {
            // Local to the callback, so our side pays for destroying the description just as the
            // other side pays for its uninit call.
            std::shared_ptr<Sdp> sdp;
            read &= reader.TryRead(offer, &sdp);
            benchmark::DoNotOptimize(sdp.get());
        },
        [&](uint64_t) {
            // Its fields must be empty before init, which frees what they hold.
            GstSDPMessage message = {};
            gst_sdp_message_init(&message);
            // The section count is asked only when the parse succeeded. Requiring three sections
            // makes sure that GStreamer read the whole offer and did not stop early with a good
            // result.
            read &= gst_sdp_message_parse_buffer(reinterpret_cast<const guint8*>(offer.data()),
                                                 static_cast<guint>(offer.size()), &message) == GST_SDP_OK &&
                    gst_sdp_message_medias_len(&message) == 3;
            // Frees what the message holds but not the struct itself, which lives on the stack.
            // Leaving it out would leak the parsed fields in each iteration.
            gst_sdp_message_uninit(&message);
        });
    if (!read) {
        state.SkipWithError("the offer did not read");
    }
    state.counters["bytes"] = static_cast<double>(offer.size());
}
// With manual time the library reports the time handed to it through the state instead of its own
// clock, so the two sides of the race can be measured apart.
BENCHMARK(BM_ReadBrowserOfferAgainstGStreamer)->UseManualTime();

void BM_WriteBrowserOfferAgainstGStreamer(benchmark::State& state) {
    std::string offer;
    if (!bench::TryReadCorpusFile(state, kBrowserOffer, &offer)) {
        return;
    }
    std::shared_ptr<Sdp> sdp;
    GstSDPMessage* message = nullptr;
    // This message is on the heap and outlives the race, so both ways out below must release it
    // with gst_sdp_message_free, which also frees its contents.
    gst_sdp_message_new(&message);
    // Both parsers read the text once ahead of the race, so only writing is measured. If ours
    // fails, the second parse is not tried, and the message is still valid to free because it was
    // initialised on creation.
    if (!Factory().GetReader()->TryRead(offer, &sdp) ||
        gst_sdp_message_parse_buffer(reinterpret_cast<const guint8*>(offer.data()), static_cast<guint>(offer.size()),
                                     message) != GST_SDP_OK) {
        state.SkipWithError("the offer did not read");
        gst_sdp_message_free(message);
        return;
    }
    const auto& writer = *Factory().GetWriter();
    std::string text;
    // Adding up the sizes gives each write a visible result, and the sum goes to DoNotOptimize
    // after the race.
    size_t written = 0;
    bench::RaceReference(
        state,
        [&](uint64_t) {
            // Our side writes into one string whose memory is kept between calls, whereas the
            // library call below returns a new buffer each time.
            text.clear();
            writer.TryWrite(*sdp, &text);
            written += text.size();
        },
        [&](uint64_t) {
            gchar* theirs = gst_sdp_message_as_text(message);
            benchmark::DoNotOptimize(theirs);
            // The returned text belongs to the caller and came from GLib's allocator, so it must
            // go back through g_free. That release is part of the measured cost.
            g_free(theirs);
        });
    gst_sdp_message_free(message);
    benchmark::DoNotOptimize(written);
    // The length of our own text from the last write, and not the size of the corpus file, which
    // can differ from it.
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_WriteBrowserOfferAgainstGStreamer)->UseManualTime();

}  // namespace
