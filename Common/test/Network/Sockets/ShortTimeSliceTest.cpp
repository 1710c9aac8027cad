/*
 * Requests the short slice on throwaway threads and compares the scheduling read on the same
 * thread just before and just after. A SCHED_OTHER thread must end with 100000 ns and its nice
 * value intact, while SCHED_BATCH and SCHED_IDLE threads must be refused and keep policy, slice
 * and nice value.
 */
#include "Network/ShortTimeSlice.h"

#include "CommonTest/HostCapability.h"
#include "SocketTestSupport.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <thread>

namespace tavrin {
namespace network {
namespace {

using test::CallingThreadScheduling;
using test::ThreadScheduling;

constexpr uint64_t kShortSliceNanoseconds = 100000;

struct Outcome {
    ThreadScheduling before;
    bool requested = false;
    ThreadScheduling after;
};

// Runs the request on a thread of its own, prepared by `prepare`, so that the test's thread keeps its
// scheduling.
template <typename Prepare>
Outcome RequestOnNewThread(Prepare&& prepare) {
    Outcome outcome;
    std::thread thread([&] {
        prepare();
        outcome.before = CallingThreadScheduling();
        outcome.requested = ShortTimeSlice::RequestForCallingThread();
        outcome.after = CallingThreadScheduling();
    });
    // The lambda writes into outcome by reference, so the thread has to end before outcome is read
    // or returned.
    thread.join();
    return outcome;
}

TEST(ShortTimeSliceTest, ANormalThreadGetsTheShortSliceAndKeepsItsNiceValue) {
    // Linux applies the nice value to the one thread named by gettid(). A value other than 0 is
    // needed, or a request that reset it to the default would go unnoticed.
    const Outcome outcome = RequestOnNewThread([] { ASSERT_EQ(0, ::setpriority(PRIO_PROCESS, ::gettid(), 4)); });
    if (outcome.before.slice == 0) {
        TAVRIN_SKIP_WITHOUT_HOST_CAPABILITY("the kernel tells no time slices");
    }
    // A thread that started with the short slice would make the last check pass without any
    // request.
    ASSERT_NE(kShortSliceNanoseconds, outcome.before.slice);
    EXPECT_TRUE(outcome.requested);
    EXPECT_EQ(static_cast<uint32_t>(SCHED_OTHER), outcome.after.policy);
    EXPECT_EQ(4, outcome.after.nice);
    EXPECT_EQ(kShortSliceNanoseconds, outcome.after.slice);
}

TEST(ShortTimeSliceTest, AThreadOfAnotherPolicyIsLeftAsItIs) {
    for (const int policy : {SCHED_BATCH, SCHED_IDLE}) {
        SCOPED_TRACE(policy);
        const Outcome outcome = RequestOnNewThread([policy] {
            // Both policies accept only priority 0, which the value-initialised parameters give;
            // pid 0 means the calling thread.
            const sched_param parameters{};
            ASSERT_EQ(0, ::sched_setscheduler(0, policy, &parameters));
        });
        EXPECT_FALSE(outcome.requested);
        EXPECT_EQ(static_cast<uint32_t>(policy), outcome.after.policy);
        EXPECT_EQ(outcome.before.slice, outcome.after.slice);
        EXPECT_EQ(outcome.before.nice, outcome.after.nice);
    }
}

}  // namespace
}  // namespace network
}  // namespace tavrin
