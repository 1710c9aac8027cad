/*
 * Checks how connection descriptions are ordered and that copying and moving keep their contents.
 * Small helpers build values that differ in just the fields a test names, and the tests compare
 * them through operator< alone or use them as map keys. Credentials are compared first, then
 * endpoints, then component ids, while priority and candidate type are left out. The order has to
 * be a strict weak one, because std::map relies on it to find and separate keys.
 */
#include "Protocol/Sdp/ConnectionInformation.h"

#include "Common/Network/Endpoint.h"

#include <boost/asio/ip/udp.hpp>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace tavrin {
namespace protocol {
namespace sdp {
namespace {

using ComponentIds = ConnectionInformation::ComponentIds;
using Type = SdpCandidateAttributeCandidateType;

// Each call creates a new object, so two connections on the same port hold different pointers.
// They can be equivalent only if the order compares the endpoints' values.
std::shared_ptr<network::IEndpoint> Endpoint(uint16_t port) {
    return std::make_shared<network::Endpoint>(
        boost::asio::ip::udp::endpoint(boost::asio::ip::address_v4::loopback(), port));
}

// The defaults are the same for every call, so a test that passes only ids gets connections that
// differ in nothing else.
ConnectionInformation Connection(const ComponentIds& ids, const std::string& username = "u", uint16_t port = 5000,
                                 uint32_t priority = 100, Type type = Type::kHost) {
    return ConnectionInformation(IceCredentials{true, username, "p", false}, Endpoint(port), priority, type, ids);
}

// Casts plain numbers to component ids, which lets a test use values such as 257 without naming an
// enumerator.
ComponentIds Ids(std::initializer_list<uint16_t> values) {
    ComponentIds ids;
    for (const auto value : values) {
        ids.insert(static_cast<SdpCandidateAttributeComponentIdType>(value));
    }
    return ids;
}

// This is the test std::map applies to its keys: two values count as the same when neither is less
// than the other.
bool Equivalent(const ConnectionInformation& a, const ConnectionInformation& b) {
    return !(a < b) && !(b < a);
}

TEST(ConnectionInformationTest, OrdersByCredentialsThenEndpointThenComponentIds) {
    struct Case {
        const char* name;
        ConnectionInformation less;
        ConnectionInformation greater;
    };
    // In the first two cases the later criterion points the other way: user name "a" wins despite
    // port 6000 against 5000, and port 5000 wins despite two ids against one. Likewise {257} comes
    // before {1, 2} because size is compared before the ids.
    const std::vector<Case> cases = {
        {"credentials decide before the endpoint", Connection(Ids({1}), "a", 6000), Connection(Ids({1}), "b", 5000)},
        {"endpoint decides before component ids", Connection(Ids({1, 2}), "u", 5000), Connection(Ids({1}), "u", 5001)},
        {"fewer ids first, whatever the ids", Connection(Ids({257})), Connection(Ids({1, 2}))},
        {"one id each: the smaller first", Connection(Ids({1})), Connection(Ids({2}))},
        {"equal sizes: the last differing id", Connection(Ids({1, 2})), Connection(Ids({1, 3}))},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(c.less < c.greater) << c.name;
        EXPECT_FALSE(c.greater < c.less) << c.name;
    }
}

TEST(ConnectionInformationTest, PriorityAndTypeTakeNoPartSoAMapKeepsOne) {
    const auto first = Connection(Ids({1, 2}), "u", 5000, 100, Type::kHost);
    const auto other = Connection(Ids({2, 1}), "u", 5000, 7, Type::kRelay);
    EXPECT_TRUE(Equivalent(first, other));

    std::map<ConnectionInformation, int> registered;
    registered.emplace(first, 1);
    registered.emplace(other, 2);
    ASSERT_EQ(registered.size(), 1u);
    // emplace leaves an existing key alone, so the map keeps the first connection with priority
    // 100 and the one with priority 7 is not stored.
    EXPECT_EQ(registered.begin()->first.GetPriority(), 100u);
}

TEST(ConnectionInformationTest, ComponentIdOrderIsAStrictWeakOrderOverAllSmallSets) {
    std::vector<ConnectionInformation> all;
    // Each mask from 0 to 31 stands for one subset of the ids 1 to 5, with bit id - 1 choosing the
    // id. Mask 5, for example, gives {1, 3}, and mask 0 gives the empty set.
    for (unsigned mask = 0; mask < 32; ++mask) {
        ComponentIds ids;
        for (uint16_t id = 1; id <= 5; ++id) {
            if ((mask & (1u << (id - 1))) != 0) {
                ids.insert(static_cast<SdpCandidateAttributeComponentIdType>(id));
            }
        }
        all.push_back(Connection(ids));
    }
    for (size_t a = 0; a < all.size(); ++a) {
        EXPECT_FALSE(all[a] < all[a]) << a;
        for (size_t b = 0; b < all.size(); ++b) {
            // Distinct sets are never equivalent, so a map keeps them apart.
            EXPECT_EQ(Equivalent(all[a], all[b]), a == b) << a << " " << b;
            // Tries all 32 * 32 * 32 triples for transitivity. Without it a map could miss a key
            // it holds.
            for (size_t c = 0; c < all.size(); ++c) {
                if (all[a] < all[b] && all[b] < all[c]) {
                    EXPECT_TRUE(all[a] < all[c]) << a << " " << b << " " << c;
                }
            }
        }
    }
}

TEST(ConnectionInformationTest, CopiesAndMovesKeepEveryField) {
    auto original = Connection(Ids({1, 2}), "u", 5000, 42, Type::kSrflx);
    // The copy has to be made before the move, since original may no longer hold its values
    // afterwards.
    const ConnectionInformation copy(original);
    const ConnectionInformation moved(std::move(original));
    for (const auto* connection : {&copy, &moved}) {
        EXPECT_EQ(connection->GetCredentials(), (IceCredentials{true, "u", "p", false}));
        EXPECT_EQ(*connection->GetEndpoint(), *Endpoint(5000));
        EXPECT_EQ(connection->GetPriority(), 42u);
        EXPECT_EQ(connection->GetCandidateType(), Type::kSrflx);
        EXPECT_EQ(connection->GetComponentIds(), Ids({1, 2}));
    }
}

}  // namespace
}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
