/*
 * Checks the listing of this host's interface addresses against two independent sources: the
 * output of the ip command for IP addresses and /sys/class/net for MAC addresses. Those tests
 * depend on the host they run on. Failure handling is tested on a made-up interface list with a
 * factory that refuses one address, and the MAC reader on hand-filled socket addresses. Results
 * are mostly compared as multisets, so order does not matter but duplicates do.
 */
#include "Common/Network/IpAddressFactory.h"
#include "Common/Network/LocalAdapterAddressRetrieverFactory.h"
#include "Network/Apple/AppleMacAddressFromSockAddr.h"
#include "Network/Posix/PosixLocalAdapterAddressRetriever.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <linux/if_packet.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace tavrin {
namespace network {
namespace {

using posix::PosixLocalAdapterAddressRetriever;

// Returns what the command wrote to standard output. If the pipe cannot be opened the result is
// empty; a non-zero exit status fails the test, but the output read so far is still returned.
std::string RunCommand(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return output;
    }
    char buffer[4096];
    size_t read = 0;
    while ((read = fread(buffer, 1, sizeof(buffer), pipe)) > 0) {
        // Appended by length, since fread does not terminate the buffer.
        output.append(buffer, read);
    }
    EXPECT_EQ(pclose(pipe), 0) << command;
    return output;
}

// (interface, address) pairs as iproute2 lists them, in its order; IPv6 zones are not part of its text.
std::vector<std::pair<std::string, std::string>> AddressesFromIproute() {
    std::vector<std::pair<std::string, std::string>> addresses;
    std::istringstream lines(RunCommand("ip -o addr show"));
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string index, name, family, address;
        fields >> index >> name >> family >> address;
        if (family == "inet" || family == "inet6") {
            addresses.emplace_back(name, address.substr(0, address.find('/')));
        }
    }
    return addresses;
}

// fe80::1%eth0 becomes fe80::1; a text without a zone comes back whole, because substr accepts
// npos as the length.
std::string WithoutZone(const std::string& text) {
    return text.substr(0, text.find('%'));
}

std::shared_ptr<PosixLocalAdapterAddressRetriever> MakeRetriever(
    const std::shared_ptr<const IIpAddressFactory>& factory = std::make_shared<IpAddressFactory>()) {
    return std::make_shared<PosixLocalAdapterAddressRetriever>(factory,
                                                               std::make_shared<apple::AppleMacAddressFromSockAddr>());
}

TEST(PosixLocalAdapterAddressRetrieverTest, ListsWhatIprouteLists) {
    const auto expected = AddressesFromIproute();
    // Stops here when the command gave nothing, since an empty expectation would say nothing about
    // the retriever.
    ASSERT_FALSE(expected.empty()) << "ip -o addr show gave nothing (iproute2 missing?)";

    const auto retriever =
        LocalAdapterAddressRetrieverFactory(std::make_shared<IpAddressFactory>()).CreateLocalAdapterAddressRetriever();
    const auto addresses = retriever->RetrieveAddresses();
    // A multiset, as the same address may sit on several interfaces and each occurrence has to be
    // listed.
    std::multiset<std::string> listed;
    for (const auto& address : addresses) {
        listed.insert(WithoutZone(address->ToString()));
    }
    std::multiset<std::string> wanted;
    for (const auto& [name, address] : expected) {
        wanted.insert(address);
    }
    EXPECT_EQ(listed, wanted);
    EXPECT_EQ(listed.count("127.0.0.1"), 1u);

    // Grouped by name, each interface's addresses keep the order of the flat list.
    const auto byName = retriever->RetrieveAdapterNameToAddressCollection();
    ASSERT_EQ(byName.size(), addresses.size());
    // A name with several addresses is visited once for each of them; the repeated comparison
    // gives the same result.
    for (const auto& [name, address] : expected) {
        const auto range = byName.equal_range(name);
        std::vector<std::string> ours;
        for (auto it = range.first; it != range.second; ++it) {
            ours.push_back(WithoutZone(it->second->ToString()));
        }
        std::vector<std::string> theirs;
        for (const auto& [otherName, otherAddress] : expected) {
            if (otherName == name) {
                theirs.push_back(otherAddress);
            }
        }
        EXPECT_EQ(ours, theirs) << name;
    }
    std::ostringstream printed;
    printed << *retriever;
    EXPECT_EQ(printed.str(), "PosixLocalAdapterAddressRetriever[]");
}

// On a host without link-local IPv6 addresses the loop checks nothing and the test passes.
TEST(PosixLocalAdapterAddressRetrieverTest, LinkLocalAddressesCarryTheirZone) {
    for (const auto& [name, text] : MakeRetriever()->GetAdapterNameToAddressStrings(AddressType::kIp)) {
        if (text.rfind("fe80:", 0) == 0) {
            // For fe80::1%eth0 this compares eth0 with the interface name. Without a zone, npos +
            // 1 wraps to 0, so the whole address is compared and the check fails.
            EXPECT_EQ(text.substr(text.find('%') + 1), name) << text;
        }
    }
}

TEST(PosixLocalAdapterAddressRetrieverTest, MacAddressesAreTheKernelsInUpperCase) {
    std::multiset<std::string> expected;
    for (const auto& entry : std::filesystem::directory_iterator("/sys/class/net")) {
        std::ifstream lengthFile(entry.path() / "addr_len");
        std::ifstream addressFile(entry.path() / "address");
        int length = 0;
        std::string address;
        lengthFile >> length;
        addressFile >> address;
        // Takes over only addresses of 1 to 8 bytes, the range the MAC reader accepts, so
        // interfaces without a hardware address are not expected.
        if (length > 0 && length <= 8 && !address.empty()) {
            std::transform(address.begin(), address.end(), address.begin(),
                           [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
            expected.insert(address);
        }
    }
    const auto macs = MakeRetriever()->RetrieveMacAddresses();
    EXPECT_EQ(std::multiset<std::string>(macs.begin(), macs.end()), expected);
    for (const auto& mac : macs) {
        // Six bytes of two digits with five separators: 6 * 2 + 5 = 17.
        EXPECT_EQ(mac.size(), 17u) << mac;
    }
}

TEST(PosixLocalAdapterAddressRetrieverTest, UnknownAddressTypeCollectsNothing) {
    EXPECT_TRUE(MakeRetriever()->GetAdapterNameToAddressStrings(static_cast<AddressType>(2)).empty());
}

// Refuses the second text it is given, and only that one.
class SecondRefusingIpAddressFactory final : public IIpAddressFactory {
public:
    bool TryCreateIpAddress(const std::string& text, std::shared_ptr<IpAddress>* out) const override {
        // The count starts at 0, so the value 1 marks the second call. It is mutable because the
        // interface method is const, and it never restarts, so each retrieval that should meet a
        // refusal needs a new factory.
        if (calls_++ == 1) {
            return false;
        }
        return IpAddressFactory().TryCreateIpAddress(text, out);
    }

private:
    mutable int calls_ = 0;
};

// An interface address list of its own, whatever this host has: three IPv4 addresses on two interfaces.
class FakeInterfaceAddresses {
public:
    // The entries point into this object's own arrays, so it must be neither copied nor moved
    // after construction and has to outlive the lists made from it.
    FakeInterfaceAddresses() {
        const char* texts[] = {"192.0.2.1", "198.51.100.7", "203.0.113.9"};
        // The first two addresses share eth0. The names live in writable arrays because ifa_name
        // is a plain char pointer.
        char* names[] = {eth0_, eth0_, eth1_};
        for (size_t index = 0; index < kCount; ++index) {
            addresses_[index].sin_family = AF_INET;
            EXPECT_EQ(inet_pton(AF_INET, texts[index], &addresses_[index].sin_addr), 1);
            entries_[index].ifa_name = names[index];
            entries_[index].ifa_addr = reinterpret_cast<sockaddr*>(&addresses_[index]);
            // Links each entry to the next; the last one, index 2, gets null, which ends the list.
            entries_[index].ifa_next = index + 1 < kCount ? &entries_[index + 1] : nullptr;
        }
    }

    PosixLocalAdapterAddressRetriever::InterfaceAddressList List() {
        // The first function mimics getifaddrs, returning 0 for success; the second frees nothing,
        // as the entries are members of this object.
        return {[this](ifaddrs** list) {
                    *list = entries_;
                    return 0;
                },
                [](ifaddrs*) {}};
    }

private:
    static constexpr size_t kCount = 3;
    char eth0_[5] = "eth0";
    char eth1_[5] = "eth1";
    sockaddr_in addresses_[kCount] = {};
    ifaddrs entries_[kCount] = {};
};

TEST(PosixLocalAdapterAddressRetrieverTest, AnAddressThatCannotBeBuiltEndsTheList) {
    FakeInterfaceAddresses interfaces;
    // Makes a new retriever with a new factory each time, so that both retrievals below meet the
    // refusal at their second address.
    const auto makeRetriever = [&interfaces] {
        return std::make_shared<PosixLocalAdapterAddressRetriever>(
            std::make_shared<SecondRefusingIpAddressFactory>(), std::make_shared<apple::AppleMacAddressFromSockAddr>(),
            interfaces.List());
    };
    // The refusal is a debug assertion, reached here on purpose.
    tavrin::test::ExpectedDebugAssertions expectedFailures;
    // In place before the retrieval, so that the message logged on the refusal is captured.
    tavrin::test::CapturingLogSink sink;
    const auto addresses = makeRetriever()->RetrieveAddresses();
    ASSERT_EQ(addresses.size(), 1u) << "the address after the refused one is not listed either";
    EXPECT_EQ(addresses[0]->ToString(), "192.0.2.1");
    EXPECT_TRUE(sink.Contains("Creating an ip address from [198.51.100.7] failed"));
    // The grouped form stops at the same place: eth0 keeps its first address and eth1 does not
    // appear.
    const auto byName = makeRetriever()->RetrieveAdapterNameToAddressCollection();
    ASSERT_EQ(byName.size(), 1u);
    EXPECT_EQ(byName.begin()->first, "eth0");
    EXPECT_EQ(byName.begin()->second->ToString(), "192.0.2.1");
}

TEST(AppleMacAddressFromSockAddrTest, ReadsOnlyTheBytesTheKernelGives) {
    const apple::AppleMacAddressFromSockAddr reader;
    struct Case {
        unsigned char length;
        size_t expected;
    };
    // The address field of sockaddr_ll holds 8 bytes. Lengths up to 8 are returned as they are,
    // while 9 and 20 would run past the field and give 0.
    for (const Case& c : {Case{6, 6}, Case{0, 0}, Case{3, 3}, Case{8, 8}, Case{9, 0}, Case{20, 0}}) {
        sockaddr_ll address{};
        address.sll_family = AF_PACKET;
        address.sll_halen = c.length;
        const auto& generic = reinterpret_cast<const sockaddr&>(address);
        // Decided by the address family, not the length: an entry of length 0 is still a MAC
        // address.
        EXPECT_TRUE(reader.IsMacAddress(generic));
        const unsigned char* bytes = nullptr;
        EXPECT_EQ(reader.RetrieveMacAddress(generic, &bytes), c.expected) << int{c.length};
        if (c.expected != 0) {
            // The result points into the structure passed in, not to a copy, so it is valid only
            // as long as that structure.
            EXPECT_EQ(bytes, address.sll_addr);
        }
    }
    sockaddr_in v4{};
    v4.sin_family = AF_INET;
    EXPECT_FALSE(reader.IsMacAddress(reinterpret_cast<const sockaddr&>(v4)));
}

}  // namespace
}  // namespace network
}  // namespace tavrin
