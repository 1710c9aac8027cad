/*
 * Checks which sections of our description lose their own transport because the remote side
 * bundled them with another section. A table of cases drives one test: each case is turned into a
 * remote and a local session text, both are parsed, the local sections are joined to fake sockets,
 * and the resulting set of mids is compared with the expected one.
 */
#include "SharedUdpTestDoubles.h"

#include "Webrtc/BundleTransport.h"

#include "ProtocolTest/SdpCodecTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace test {
namespace {

// A section of our description and the ports of the sockets that carry it.
struct LocalSection {
    std::string mid;
    // Two sections share a transport when they list the same ports; the order of the ports makes
    // no difference to the expected results.
    std::vector<uint16_t> ports;
};

// The name is printed when a case fails. The field bundledAway is the expected answer, and an
// empty set means that each section keeps its transport.
struct BundleCase {
    const char* name;
    // The remote session's group lines, one per entry.
    std::vector<std::string> groups;
    // The remote sections, by mid, each with a transport of its own.
    std::vector<std::string> remoteMids;
    std::vector<LocalSection> local;
    std::set<std::string> bundledAway;
};

// The index keeps sections distinct: index 2 gives port 40002 and the ufrag "remote2", so no two
// sections of one description share a transport by accident.
std::string Section(const std::string& mid, int index) {
    return "m=audio " + std::to_string(40000 + index) +
           " UDP/TLS/RTP/SAVPF 111\nc=IN IP4 127.0.0.1\na=rtpmap:111 opus/48000/2\na=ice-ufrag:remote" +
           std::to_string(index) + "\na=ice-pwd:remotePasswordRemotePassword" + std::to_string(index) +
           "\na=mid:" + mid + "\na=candidate:1 1 udp 2130706431 127.0.0.1 " + std::to_string(40000 + index) +
           " typ host\n";
}

// The tag is the first mid of a BUNDLE group. With "BUNDLE 0 1 2" and sockets {5000, 5002}, {5002,
// 5000} and {5000}, section 1 moves because it has both of the tag's sockets, while section 2 has
// only one of them and stays.
TEST(BundleTransportTest, SectionsMovedOntoTheTaggedSectionsSocketsLoseTheirOwnTransport) {
    const std::vector<BundleCase> cases = {
        {"a group on one socket: every section but the first",
         {"BUNDLE 0 1 2"},
         {"0", "1", "2"},
         {{"0", {5000}}, {"1", {5000}}, {"2", {5000}}},
         {"1", "2"}},
        {"the tag is the group's first mid, not the first section",
         {"BUNDLE 1 0"},
         {"0", "1"},
         {{"0", {5000}}, {"1", {5000}}},
         {"0"}},
        {"no group", {}, {"0", "1"}, {{"0", {5000}}, {"1", {5000}}}, {}},
        {"a group of other semantics", {"LS 0 1"}, {"0", "1"}, {{"0", {5000}}, {"1", {5000}}}, {}},
        {"each section on sockets of its own", {"BUNDLE 0 1"}, {"0", "1"}, {{"0", {5000}}, {"1", {5002}}}, {}},
        {"only the sections on the tag's sockets",
         {"BUNDLE 0 1 2"},
         {"0", "1", "2"},
         {{"0", {5000, 5002}}, {"1", {5002, 5000}}, {"2", {5000}}},
         {"1"}},
        {"a tag that we have no section for", {"BUNDLE 3 0 1"}, {"0", "1"}, {{"0", {5000}}, {"1", {5000}}}, {}},
        {"a group of one", {"BUNDLE 0", "BUNDLE 1"}, {"0", "1"}, {{"0", {5000}}, {"1", {5000}}}, {}},
    };
    protocol::sdp::test::SdpCodecTestSupport sdp;
    // Kept across the cases, so a port stands for one socket object throughout.
    std::map<uint16_t, std::shared_ptr<FakeSocket>> sockets;
    for (const auto& c : cases) {
        std::string text = "v=0\no=- 1 1 IN IP4 127.0.0.1\ns=-\nt=0 0\n";
        for (const auto& group : c.groups) {
            text += "a=group:" + group + "\n";
        }
        for (size_t index = 0; index < c.remoteMids.size(); ++index) {
            text += Section(c.remoteMids[index], static_cast<int>(index));
        }
        const auto remote = sdp.Read(text);
        ASSERT_NE(remote, nullptr) << c.name << "\n" << text;

        std::string localText = "v=0\no=- 2 2 IN IP4 127.0.0.1\ns=-\nt=0 0\n";
        // The offset of 10 keeps our ports and credentials apart from the remote ones: our first
        // section gets port 40010, the remote one 40000.
        for (size_t index = 0; index < c.local.size(); ++index) {
            localText += Section(c.local[index].mid, static_cast<int>(index + 10));
        }
        const auto local = sdp.Read(localText);
        ASSERT_NE(local, nullptr) << c.name;
        protocol::sdp::SdpMediaAndSocketsCollection collection;
        for (size_t index = 0; index < c.local.size(); ++index) {
            std::vector<std::shared_ptr<network::ISocketReaderWriter>> carriers;
            for (const auto port : c.local[index].ports) {
                // Has to be a reference: a new port yields an empty entry, and the socket made
                // below must be stored in the map for the next section to find.
                auto& socket = sockets[port];
                if (socket == nullptr) {
                    socket = std::make_shared<FakeSocket>(port);
                }
                carriers.push_back(socket);
            }
            // Sections and sockets are matched by position, which relies on the parser returning
            // the media in the order they were written.
            collection.Add(local->GetSdpMedias()[index], carriers);
        }
        EXPECT_EQ(BundleTransport::BundledAwayMids(remote, collection), c.bundledAway) << c.name;
    }
}

}  // namespace
}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
