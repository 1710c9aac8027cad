/*
 * Checks how CandidateAddresses reads address:port texts out of a session description and how it
 * prints two lists of them as one line. The first test runs a table of descriptions through
 * FromSdp and compares whole vectors, so order and repeats count too. The second hands
 * DescribePair lists written by hand in the form FromSdp returns, so neither test needs a
 * connection.
 */
#include "CandidateAddresses.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrin {
namespace testbackend {
namespace {

// Candidate lines as RFC 8839 section 5.1 writes them, and as browsers and aiortc send them.
TEST(CandidateAddressesTest, ReadsTheRtpUdpCandidatesOfADescription) {
    struct Case {
        const char* name;
        std::string sdp;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"host and server-reflexive, CRLF",
         "v=0\r\nm=video 9 UDP/TLS/RTP/SAVPF 96\r\n"
         "a=candidate:1 1 UDP 2130706431 192.0.2.10 40000 typ host\r\n"
         "a=candidate:2 1 udp 1694498815 198.51.100.7 50000 typ srflx raddr 192.0.2.10 rport 40000\r\n",
         {"192.0.2.10:40000", "198.51.100.7:50000"}},
        {"RTCP component and TCP left out",
         "a=candidate:1 2 UDP 2130706430 192.0.2.10 40001 typ host\n"
         "a=candidate:3 1 TCP 1518280447 192.0.2.10 9 typ host tcptype active\n"
         "a=candidate:1 1 UDP 2130706431 192.0.2.10 40000 typ host\n",
         {"192.0.2.10:40000"}},
        {"IPv6 in brackets", "a=candidate:4 1 UDP 2130706175 2001:db8::1 40002 typ host\n", {"[2001:db8::1]:40002"}},
        {"the same address in two sections once",
         "m=audio 9 UDP/TLS/RTP/SAVPF 111\na=candidate:1 1 UDP 1 127.0.0.1 5000 typ host\n"
         "m=video 9 UDP/TLS/RTP/SAVPF 96\na=candidate:1 1 UDP 1 127.0.0.1 5000 typ host\n",
         {"127.0.0.1:5000"}},
        {"unreadable lines left out",
         "a=candidate:1 1 UDP 1 127.0.0.1\na=candidate:1 1 UDP 1 127.0.0.1 port typ host\n"
         "a=candidate:\nb=candidate:1 1 UDP 1 127.0.0.1 5000 typ host\n",
         {}},
        {"no candidates", "v=0\r\ns=-\r\n", {}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(CandidateAddresses::FromSdp(test.sdp), test.expected);
    }
}

TEST(CandidateAddressesTest, DescribesAPairWithEverySideItKnows) {
    EXPECT_EQ(CandidateAddresses::DescribePair({"127.0.0.1:4000"}, {"127.0.0.1:5000"}),
              "candidates 127.0.0.1:4000 (ours) <-> 127.0.0.1:5000 (client's)");
    EXPECT_EQ(CandidateAddresses::DescribePair({"127.0.0.1:4000"}, {"192.0.2.1:5000", "[2001:db8::1]:5001"}),
              "candidates 127.0.0.1:4000 (ours) <-> 192.0.2.1:5000|[2001:db8::1]:5001 (client's)");
    // An empty list prints as "?", so the line keeps both sides.
    EXPECT_EQ(CandidateAddresses::DescribePair({}, {"127.0.0.1:5000"}),
              "candidates ? (ours) <-> 127.0.0.1:5000 (client's)");
}

}  // namespace
}  // namespace testbackend
}  // namespace tavrin
