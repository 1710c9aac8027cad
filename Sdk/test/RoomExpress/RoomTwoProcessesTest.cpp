#include "DigestTokenAuthority.h"
#include "MainQueuePump.h"
#include "RoomMemberPeer.h"
#include "RoomMemberProcess.h"
#include "SfuLegs.h"
#include "TestBackend.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace test {
namespace {

constexpr const char* kRoomTwoProcessesPeerTest = "RoomTwoProcessesPeer.DISABLED_Member";

int64_t RoomTwoProcessesNow() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Two members of one room, each in a process of its own, against an embedded backend in this process
// whose legs forward media. This process holds no SDK context.
class RoomTwoProcessesTest : public ::testing::Test {
protected:
    void SetUp() override {
        testbackend::TestBackend::Options options;
        options.makeLegs = [](const std::string&) {
            return std::make_shared<testbackend::SfuLegs>([](const std::string&) {});
        };
        backend_ = std::make_unique<testbackend::TestBackend>(std::move(options));
    }

    void TearDown() override {
        members_.clear();
        backend_->Stop();
        backend_.reset();
    }

    std::string Token(const std::string& type, const std::string& sessionId = "", const std::string& origin = "") {
        testbackend::TokenClaims claims;
        claims.type = type;
        claims.sessionId = sessionId;
        claims.originStreamId = origin;
        claims.expires = RoomTwoProcessesNow() + 3600000;
        return backend_->MintToken(claims);
    }

    // A started member; its session id in *sessionId.
    RoomMemberProcess& StartMember(std::string* sessionId) {
        members_.push_back(std::make_unique<RoomMemberProcess>());
        auto& member = *members_.back();
        EXPECT_TRUE(member.Start(
            {"--gtest_filter=" + std::string(kRoomTwoProcessesPeerTest), "--gtest_also_run_disabled_tests"},
            {std::string(RoomMemberPeer::kBaseUriVariable) + "=" + backend_->GetBaseUri(),
             std::string(RoomMemberPeer::kAuthTokenVariable) + "=" + Token("auth"),
             "SSL_CERT_FILE=" + backend_->GetCaBundle(), "TAVRIN_SYNTHETIC_MEDIA_SOURCE=1"}));
        const std::string line = member.Await("SESSION ");
        *sessionId = line.empty() ? "" : line.substr(std::string("SESSION ").size());
        return member;
    }

    // The member's chat list as "id=text" entries, in order.
    static std::vector<std::string> Messages(RoomMemberProcess& member) {
        std::istringstream words(member.Ask("MESSAGES", "MESSAGES"));
        std::vector<std::string> entries;
        std::string word;
        words >> word;
        while (words >> word) {
            entries.push_back(word);
        }
        return entries;
    }

    static std::vector<std::string> Texts(const std::vector<std::string>& entries) {
        std::vector<std::string> texts;
        for (const auto& entry : entries) {
            texts.push_back(entry.substr(entry.find('=') + 1));
        }
        return texts;
    }

    // Polls the member's list until its texts are `expected`.
    static std::vector<std::string> AwaitTexts(RoomMemberProcess& member, const std::vector<std::string>& expected) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        std::vector<std::string> entries = Messages(member);
        while (Texts(entries) != expected && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            entries = Messages(member);
        }
        return entries;
    }

    size_t CountRequests(const std::string& type) const {
        size_t count = 0;
        for (const auto& request : backend_->GetRequests()) {
            count += request.type == type ? 1 : 0;
        }
        return count;
    }

    // Legs and their factories use the main queue from their making to their release.
    const testbackend::MainQueuePump mainQueue_;
    std::unique_ptr<testbackend::TestBackend> backend_;
    std::vector<std::unique_ptr<RoomMemberProcess>> members_;
};

TEST_F(RoomTwoProcessesTest, MembersSeeEachOtherWatchTheirMediaAndShareOneChat) {
    std::string annSession;
    std::string bobSession;
    RoomMemberProcess& ann = StartMember(&annSession);
    RoomMemberProcess& bob = StartMember(&bobSession);
    ASSERT_FALSE(annSession.empty());
    ASSERT_FALSE(bobSession.empty());
    ASSERT_NE(annSession, bobSession);

    const std::string alias = "two-processes-" + std::to_string(getpid()) + "-" + std::to_string(RoomTwoProcessesNow());
    ASSERT_EQ(ann.Ask("CREATE " + alias, "CREATED"), "CREATED ok");
    ASSERT_EQ(ann.Ask("JOIN " + alias + " ann", "JOINED"), "JOINED ok");
    ASSERT_EQ(bob.Ask("JOIN " + alias + " bob", "JOINED"), "JOINED ok");
    const auto listsBoth = [&](const std::string& line) {
        return line.find(annSession) != std::string::npos && line.find(bobSession) != std::string::npos;
    };
    EXPECT_FALSE(ann.Await("MEMBERS ", listsBoth).empty()) << "Ann never listed Bob";
    EXPECT_FALSE(bob.Await("MEMBERS ", listsBoth).empty()) << "Bob never listed Ann";

    // Ann's synthetic camera into the room; Bob renders her member stream.
    const std::string published = ann.Ask("PUBLISH " + Token("stream", annSession), "PUBLISHED");
    ASSERT_EQ(published.rfind("PUBLISHED ok ", 0), 0u) << published;
    const std::string streamId = published.substr(std::string("PUBLISHED ok ").size());
    ASSERT_FALSE(streamId.empty());
    const std::string frames = bob.Ask("SUBSCRIBE " + annSession + " " + Token("stream", bobSession, streamId),
                                       "FRAMES", std::chrono::seconds(60));
    size_t matching = 0;
    size_t received = 0;
    std::istringstream counts(frames.substr(std::min(frames.size(), std::string("FRAMES ").size())));
    ASSERT_TRUE(counts >> matching >> received) << frames;
    EXPECT_EQ(received, RoomMemberPeer::kPicturesToCompare);
    EXPECT_GE(matching * 100, received * 95) << matching << " of " << received << " at 30 dB or more";

    EXPECT_EQ(bob.Ask("STOP", "STOPPED"), "STOPPED");
    EXPECT_EQ(ann.Ask("STOP", "STOPPED"), "STOPPED");

    ASSERT_EQ(ann.Ask("SEND one", "SENT"), "SENT ok");
    ASSERT_EQ(bob.Ask("SEND two", "SENT"), "SENT ok");
    const auto annList = AwaitTexts(ann, {"one", "two"});
    const auto bobList = AwaitTexts(bob, {"one", "two"});
    EXPECT_EQ(Texts(annList), (std::vector<std::string>{"one", "two"}));
    // The same messages, under the same ids.
    EXPECT_EQ(annList, bobList);

    // Ann's connection drops: her session reconnects, her room service re-joins and her chat fetches the
    // history again, which holds what she already lists.
    const size_t joins = CountRequests("chat.JoinRoom");
    const size_t fetches = CountRequests("chat.FetchRoomConversation");
    ASSERT_TRUE(backend_->DropConnection(annSession));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(45);
    while ((CountRequests("chat.JoinRoom") <= joins || CountRequests("chat.FetchRoomConversation") <= fetches) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_GT(CountRequests("chat.JoinRoom"), joins) << "Ann did not re-join";
    EXPECT_GT(CountRequests("chat.FetchRoomConversation"), fetches) << "Ann's chat did not fetch again";
    ASSERT_EQ(bob.Ask("SEND three", "SENT"), "SENT ok");
    EXPECT_EQ(Texts(AwaitTexts(ann, {"one", "two", "three"})), (std::vector<std::string>{"one", "two", "three"}));
    // What came as event and again in the new history is listed once.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto settled = Messages(ann);
    EXPECT_EQ(Texts(settled), (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(std::vector<std::string>(settled.begin(), settled.begin() + std::min<size_t>(2, settled.size())),
              annList);
    EXPECT_EQ(settled, AwaitTexts(bob, {"one", "two", "three"}));

    EXPECT_EQ(ann.Finish(), 0) << ann.Transcript();
    EXPECT_EQ(bob.Finish(), 0) << bob.Transcript();
}

// The member side of the test above, started by it in a process of its own; disabled otherwise, and a
// failure when run outside such a process.
TEST(RoomTwoProcessesPeer, DISABLED_Member) {
    if (!RoomMemberPeer::IsMemberProcess()) {
        GTEST_FAIL() << "runs only in a member process started by RoomTwoProcessesTest";
    }
    RoomMemberPeer().Run();
}

}  // namespace
}  // namespace test
}  // namespace sdk
}  // namespace tavrin
