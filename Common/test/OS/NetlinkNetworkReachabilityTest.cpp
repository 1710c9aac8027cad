#include "OS/Event/Linux/NetlinkNetworkReachability.h"

#include "CommonTest/HostCapability.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tavrin {
namespace os {
namespace event {
namespace linux {
namespace {

using namespace std::chrono_literals;

constexpr int kNamespacesRefused = 77;
constexpr int kLinksRefused = 78;
constexpr uint32_t kReachable = INetworkReachability::kReachable;
constexpr uint32_t kIsWwan = INetworkReachability::kIsWwan;

// Where the child stopped, for the parent's message.
enum ChildResult : int {
    kPassed = 0,
    kLoopbackOnlyWasConnected = 2,
    kIpCommandFailed = 3,
    kWiredLinkNotReported = 4,
    kLinkDownNotReported = 5,
    kCellularLinkNotReported = 6,
    kCallbackRefused = 7,
};

bool EnterNewNetworkNamespace() {
    if (unshare(CLONE_NEWNET) == 0) {
        return true;
    }
    // Without the privilege for a network namespace of our own, one inside a new user namespace
    // still lets this process (and the ip commands it runs) manage its links.
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) {
        return false;
    }
    std::ofstream("/proc/self/setgroups") << "deny";
    std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
    std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
    return true;
}

class FlagsWaiter {
public:
    void Push(uint32_t flags) {
        std::lock_guard<std::mutex> lock(mutex_);
        last_ = flags;
        seen_ = true;
        condition_.notify_all();
    }
    bool WaitFor(uint32_t flags) {
        std::unique_lock<std::mutex> lock(mutex_);
        return condition_.wait_for(lock, 30s, [&] { return seen_ && last_ == flags; });
    }

private:
    std::mutex mutex_;
    std::condition_variable condition_;
    uint32_t last_ = 0;
    bool seen_ = false;
};

// A dummy link, or where the kernel has no dummy driver a veth pair whose far end is up (so the
// near end has a carrier).
std::string AddLink(const std::string& name) {
    return "(ip link add " + name + " type dummy 2>/dev/null || (ip link add " + name + " type veth peer name " + name +
           "p && ip link set " + name + "p up))";
}

int RunInNamespace() {
    if (!EnterNewNetworkNamespace()) {
        return kNamespacesRefused;
    }
    uint32_t flags = 0xffffffff;
    if (!NetlinkNetworkReachability::TryReadFlags(&flags) || flags != 0) {
        return kLoopbackOnlyWasConnected;
    }
    NetlinkNetworkReachability reachability;
    FlagsWaiter waiter;
    if (!reachability.SetCallback([&waiter](uint32_t changed) { waiter.Push(changed); })) {
        return kCallbackRefused;
    }
    if (std::system("ip link set lo up") != 0) {
        return kIpCommandFailed;
    }
    if (std::system(AddLink("tvr0").c_str()) != 0) {
        return kLinksRefused;
    }
    if (std::system("ip addr add 10.77.0.2/24 dev tvr0 && ip link set tvr0 up && "
                    "ip route add default via 10.77.0.1 dev tvr0") != 0) {
        return kIpCommandFailed;
    }
    if (!waiter.WaitFor(kReachable)) {
        return kWiredLinkNotReported;
    }
    if (std::system("ip link set tvr0 down") != 0) {
        return kIpCommandFailed;
    }
    if (!waiter.WaitFor(0)) {
        return kLinkDownNotReported;
    }
    if (std::system((AddLink("wwan0") + " && ip addr add 10.78.0.2/24 dev wwan0 && ip link set wwan0 up && "
                                        "ip route add default via 10.78.0.1 dev wwan0")
                        .c_str()) != 0) {
        return kIpCommandFailed;
    }
    if (!waiter.WaitFor(kReachable | kIsWwan)) {
        return kCellularLinkNotReported;
    }
    return kPassed;
}

// Runs in a child process in a network namespace of its own, with only loopback at first, then a
// link (dummy, or veth where there is no dummy driver) whose default route is brought up and down.
TEST(NetlinkNetworkReachabilityTest, FollowsTheDefaultRouteOfAnUpLinkInANetworkNamespace) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        _exit(RunInNamespace());
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    const int result = WEXITSTATUS(status);
    if (result == kNamespacesRefused) {
        TAVRIN_SKIP_WITHOUT_HOST_CAPABILITY(
            "Network namespaces are not permitted on this host (unshare refused both a network namespace and a "
            "user namespace); the netlink watcher was not exercised");
    }
    if (result == kLinksRefused) {
        TAVRIN_SKIP_WITHOUT_HOST_CAPABILITY(
            "The kernel refused both a dummy and a veth link in the test's network namespace (neither driver is "
            "available here); the netlink watcher was not exercised");
    }
    EXPECT_EQ(result, kPassed) << "2: loopback-only host reported connected; 3: an ip command failed; 4: the up "
                                  "dummy link was not reported; 5: the link going down was not reported; 6: the "
                                  "wwan link was not reported as cellular; 7: the watcher did not start";
}

TEST(NetlinkNetworkReachabilityTest, ReportsNoRadioTechnology) {
    NetlinkNetworkReachability reachability;
    std::string name;
    EXPECT_FALSE(reachability.TryGetCurrentRadioAccessTechnology(&name));
    uint32_t flags = 0;
    EXPECT_TRUE(reachability.TryGetFlags(&flags));
    EXPECT_EQ(flags & kIsWwan, 0u);
}

}  // namespace
}  // namespace linux
}  // namespace event
}  // namespace os
}  // namespace tavrin
