/*
 * Checks the queries that the access helper answers about a description, first for faults and then
 * for use from several threads. One test builds sections with known faults and expects the
 * up-front check to name the section and the reason. The other two let four threads query one
 * shared description at once, built in one case and freshly read in the other. Each wrong answer
 * adds to an atomic counter that is read after all threads have joined, and the queries must log
 * no warning.
 */
#include "CommonTest/CapturedWarnings.h"
#include "Protocol/Sdp/SdpAccessHelper.h"
#include "ProtocolTest/SdpCodecTestSupport.h"
#include "ProtocolTest/SdpFixtureBuilder.h"
#include "ProtocolTest/SdpFixtures.h"
#include "ProtocolTest/SdpTestLines.h"
#include "ProtocolTest/SdpTestObjects.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace tavrin {
namespace protocol {
namespace sdp {
namespace {

using tavrin::protocol::sdp::test::SdpFixtureBuilder;
using tavrin::protocol::sdp::test::SdpTestLines;
using Lines = std::vector<std::shared_ptr<ISdpLineValue>>;

// What a peer's description can hold that would fail a check of the access helper where the
// description is used: the check finds it before, and names the section.
TEST(SdpRemoteDescriptionTest, FaultsThatWouldFailAQueryAreFoundUpFront) {
    tavrin::protocol::sdp::test::SdpTestObjects objects;
    const auto cname = SdpTestLines::Ssrc(1, "cname", std::string("c"));
    // An empty error marks a section that must pass. In the first case 96 has an rtpmap and 97 has
    // none, so 97 is named. Payload type 0 needs an rtpmap too, although RTP gives it a fixed
    // meaning, while the 5000 of the SCTP section is not taken for a payload type.
    struct Case {
        const char* name;
        std::string protocol;
        std::vector<SdpRtpPayloadType> formats;
        Lines lines;
        const char* error;
    } cases[] = {
        {"payload type without rtpmap",
         "UDP/TLS/RTP/SAVPF",
         {96, 97},
         {SdpTestLines::RtpMap(96, "VP8", 90000), cname},
         "Media section [1]: No matching rtpmap line found for SDP media and payload type [97]"},
        {"static payload type without rtpmap",
         "RTP/AVP",
         {0},
         {},
         "Media section [1]: No matching rtpmap line found for SDP media and payload type [0]"},
        {"two crypto lines",
         "RTP/SAVP",
         {},
         {SdpTestLines::Crypto(1, "AES_CM_128_HMAC_SHA1_80", "k1"),
          SdpTestLines::Crypto(2, "AES_CM_128_HMAC_SHA1_80", "k2")},
         "Media section [1]: There should be only one crypto attribute, but we found [2]"},
        {"ssrc lines without cname",
         "RTP/AVPF",
         {},
         {SdpTestLines::Ssrc(1, "msid", std::string("s t"))},
         "Media section [1]: Sdp needs to contain a cname and it doesn't"},
        {"data channel without rtpmap", "DTLS/SCTP", {5000}, {}, ""},
        {"sound section", "RTP/AVPF", {96}, {SdpTestLines::RtpMap(96, "VP8", 90000), cname}, ""},
    };
    for (const auto& c : cases) {
        // The audio section takes index 0, so the section under test has index 1, the number in
        // the expected messages.
        const auto sdp = SdpFixtureBuilder(objects)
                             .Section(SdpTestLines::Media("audio", 9, "RTP/AVPF", {}))
                             .Section(SdpTestLines::Media("video", 9, c.protocol, c.formats))
                             .Lines(c.lines)
                             .Build();
        // On success the string must still say "kept": the check writes to it only when it finds a
        // fault.
        std::string error = "kept";
        EXPECT_EQ(SdpAccessHelper::TryVerifyRemoteSdp(sdp, &error), std::string(c.error).empty()) << c.name;
        EXPECT_EQ(error, std::string(c.error).empty() ? "kept" : c.error) << c.name;
    }
}

// A description never changes once built, so any number of threads may ask it questions at once.
TEST(SdpRemoteDescriptionTest, ThreadsQueryOneDescriptionAtOnce) {
    tavrin::protocol::sdp::test::SdpTestObjects objects;
    const auto sdp = tavrin::protocol::sdp::test::SdpFixtures::BrowserAudioVideoOffer().build(objects);
    // Created after the description is built, so the final count of zero covers the queries alone.
    tavrin::test::CapturedWarnings warnings;
    constexpr int kThreads = 4;
    constexpr int kRounds = 200;
    // Four threads make 200 rounds of five checks each, 4000 in all, and each adds 0 when right
    // and 1 when wrong.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&sdp, &wrong] {
            for (int round = 0; round < kRounds; ++round) {
                const auto& video = sdp->GetSdpMedias()[1];
                std::string username;
                // The name is compared only if the query succeeded; either failure counts as one
                // wrong answer.
                wrong += SdpAccessHelper::TryGetUsername(video, &username) && username == "4ZcD" ? 0 : 1;
                wrong += SdpAccessHelper::GetSsrcs(video).size() == 2 ? 0 : 1;
                wrong += SdpAccessHelper::GetClockRates(video).size() == 5 ? 0 : 1;
                wrong += SdpAccessHelper::GetActiveMedias(sdp).size() == 2 ? 0 : 1;
                wrong += SdpAccessHelper::TryGetBitRate(video)->GetValue() == 2500000 ? 0 : 1;
            }
        });
    }
    for (auto& thread : threads) {
        // The threads hold references to the local description and counter, so they must end
        // before these go out of scope, and before the counter is read.
        thread.join();
    }
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(warnings.Count(), 0u);
}

// A read description fills its lookups on the first query: threads that all start with a query get
// the same answers as one that asks alone.
TEST(SdpRemoteDescriptionTest, ThreadsMakeTheFirstQueriesOfAReadDescriptionAtOnce) {
    const tavrin::protocol::sdp::test::SdpCodecTestSupport support;
    const std::string text = tavrin::protocol::sdp::test::SdpFixtures::BrowserAudioVideoOffer().text;
    tavrin::test::CapturedWarnings warnings;
    constexpr int kThreads = 4;
    for (int round = 0; round < 50; ++round) {
        // Each round needs a newly read description, because lookups already filled by an earlier
        // round would leave no first query to race for.
        const auto sdp = support.Read(text);
        ASSERT_NE(nullptr, sdp);
        // The read itself names the unknown attributes of the offer; the queries report nothing.
        const std::size_t readWarnings = warnings.Count();
        std::atomic<int> ready{0};
        std::atomic<int> wrong{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i) {
            // The index is captured by value because the loop changes it while the threads are
            // starting.
            threads.emplace_back([&sdp, &ready, &wrong, i] {
                // Each thread reports in and then spins until all four have, so that the first
                // queries start as close together as possible. The loop ends only if exactly as
                // many threads start as kThreads says.
                ++ready;
                while (ready.load() < kThreads) {
                }
                const auto& video = sdp->GetSdpMedias()[1];
                // Each thread's first query is a different lookup of the same two levels.
                if (i % 2 == 0) {
                    // Threads 0 and 2 begin with the sources of the section, threads 1 and 3 with
                    // the active sections of the description.
                    wrong += SdpAccessHelper::GetSsrcs(video).size() == 2 ? 0 : 1;
                    wrong += SdpAccessHelper::GetActiveMedias(sdp).size() == 2 ? 0 : 1;
                } else {
                    wrong += SdpAccessHelper::GetActiveMedias(sdp).size() == 2 ? 0 : 1;
                    wrong += video->Count(SdpLineValueType::kAttribute) > 0 ? 0 : 1;
                }
                std::string username;
                wrong += SdpAccessHelper::TryGetUsername(video, &username) && username == "4ZcD" ? 0 : 1;
                wrong += SdpAccessHelper::GetClockRates(video).size() == 5 ? 0 : 1;
            });
        }
        for (auto& thread : threads) {
            thread.join();
        }
        EXPECT_EQ(wrong.load(), 0);
        // The capture spans all rounds and its count keeps growing with each read, so it is
        // compared with the count taken just before the threads started, not with zero.
        EXPECT_EQ(warnings.Count(), readWarnings);
    }
}

}  // namespace
}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
