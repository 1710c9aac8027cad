/*
 * Checks that CompositeBufferSizeManager splits messages by a discriminator, here the media type,
 * and keeps a separate manager from a factory for each value. Small factories and a recording
 * manager stand at the far end, so the tests can see how many managers were made, in which order,
 * and which of them hears of a removal. The first offer of a value creates its manager; removals
 * are then routed to the manager of the message's own value. The failure cases are a value that
 * was never admitted, a factory that yields null and a null factory.
 */
#include "PipelineTest/TestPayloads.h"

#include "Common/Generic/TrivialFactory.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "Pipeline/Threading/CompositeBufferSizeManager.h"
#include "Pipeline/Threading/MaxTimeDifferenceBasedBufferSizeManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace pipeline {
namespace threading {
namespace {

using std::chrono::microseconds;
using Message = ProducerConsumerThreadFilterMessage;
using Composite = CompositeBufferSizeManager<MediaType>;

Message MakeMessage(MediaType type, int64_t timeStamp, int64_t duration) {
    PayloadBuilder builder;
    auto payload = builder.WithMediaType(type)
                       .WithTimeStamp(microseconds(timeStamp))
                       .WithDuration(microseconds(duration))
                       .BuildPayload();
    return Message{PayloadWithSinkFactory().CreatePayloadWithSink(payload, tavrin::pipeline::test::SharedSink()),
                   nullptr};
}

// Makes windowed managers and counts them, so a test sees which values got their own.
class CountingFactory final : public Composite::ManagerFactory {
public:
    explicit CountingFactory(int64_t window) : window_(window) {}
    std::shared_ptr<IProducerConsumerThreadFilterBufferSizeManager> Create() const override {
        // Create is const in the interface, hence the mutable counter.
        ++made;
        return std::make_shared<MaxTimeDifferenceBasedBufferSizeManager>(microseconds(window_));
    }
    mutable int made = 0;

private:
    const int64_t window_;
};

// Yields no manager at all.
class EmptyFactory final : public Composite::ManagerFactory {
public:
    std::shared_ptr<IProducerConsumerThreadFilterBufferSizeManager> Create() const override { return nullptr; }
};

// Records the batches it is told about.
class RecordingManager final : public IProducerConsumerThreadFilterBufferSizeManager {
public:
    // The log is borrowed, so it must outlive the manager; several managers write to the same one,
    // which keeps their calls in a common order.
    explicit RecordingManager(std::vector<std::string>* log, std::string name) : log_(log), name_(std::move(name)) {}
    // Admits everything and leaves the reason stream alone, which lets a test pass a null stream.
    bool CanBufferMessage(const Message&, std::ostream*) override { return true; }
    void OnMessagesRemovedFromBuffer(const std::vector<Message>& removed) override {
        // A batch of one told to m0 reads "m0:1", so the number shows whether messages came singly
        // or grouped.
        log_->push_back(name_ + ":" + std::to_string(removed.size()));
    }
    void Print(std::ostream* stream) const override { *stream << name_; }

private:
    std::vector<std::string>* log_;
    const std::string name_;
};

Composite::Discriminator ByMediaType() {
    return [](const Payload& payload) { return payload.GetMediaType(); };
}

TEST(CompositeBufferSizeManagerTest, EachMediaTypeIsBoundedByItsOwnWindow) {
    struct Offer {
        MediaType type;
        int64_t timeStamp;
        int64_t duration;
        bool admitted;
        const char* reason;
    };
    // A 220 ms window: audio fills it exactly while video and control keep windows of their own.
    const std::vector<Offer> offers = {
        {MediaType::kAudio, 0, 20000, true, ""},
        {MediaType::kVideo, 5000000, 33333, true, ""},
        {MediaType::kAudio, 200000, 20000, true, ""},
        {MediaType::kControl, 9000000, 0, true, ""},
        {MediaType::kVideo, 5100000, 33333, true, ""},
        {MediaType::kAudio, 220000, 20000, false,
         "Time difference [240000us] is greater than max time difference duration [220000us]"},
        {MediaType::kVideo, 5180000, 33333, true, ""},
    };
    // Audio ends at 200000+20000=220000, exactly the window, and the next one at 240000 is
    // refused. Video spans 5180000+33333-5000000=213333 and fits. With a single shared window, the
    // first video at 5000000 would already have been refused next to the audio at 0.
    const auto factory = std::make_shared<CountingFactory>(220000);
    const auto composite = Composite::Create(ByMediaType(), factory);
    for (size_t i = 0; i < offers.size(); ++i) {
        SCOPED_TRACE(i);
        std::ostringstream reason;
        EXPECT_EQ(
            composite->CanBufferMessage(MakeMessage(offers[i].type, offers[i].timeStamp, offers[i].duration), &reason),
            offers[i].admitted);
        EXPECT_EQ(reason.str(), offers[i].reason);
    }
    // Seven offers in three media types, one of them refused, must still make three managers.
    EXPECT_EQ(factory->made, 3) << "one manager per media type, made once";
    std::ostringstream printed;
    composite->Print(&printed);
    EXPECT_EQ(printed.str(), "CompositeBufferSizeManager[]");
}

TEST(CompositeBufferSizeManagerTest, RemovedMessagesReachTheirOwnManagerOneByOneInOrder) {
    std::vector<std::string> log;
    class NamingFactory final : public Composite::ManagerFactory {
    public:
        explicit NamingFactory(std::vector<std::string>* log) : log_(log) {}
        std::shared_ptr<IProducerConsumerThreadFilterBufferSizeManager> Create() const override {
            // Numbers follow the order of creation, so the first value offered gets m0 and the
            // second m1.
            return std::make_shared<RecordingManager>(log_, "m" + std::to_string(count_++));
        }

    private:
        std::vector<std::string>* log_;
        mutable int count_ = 0;
    };
    const auto composite = Composite::Create(ByMediaType(), std::make_shared<NamingFactory>(&log));
    const auto audio = MakeMessage(MediaType::kAudio, 0, 0);
    const auto video = MakeMessage(MediaType::kVideo, 0, 0);
    // Audio has to be offered before video, since the expected names m0 and m1 depend on it.
    ASSERT_TRUE(composite->CanBufferMessage(audio, nullptr));
    ASSERT_TRUE(composite->CanBufferMessage(video, nullptr));
    // Audio occurs twice with video between: grouping by manager would give "m0:2", while the
    // expected log keeps the order of the batch.
    composite->OnMessagesRemovedFromBuffer({audio, video, audio});
    EXPECT_EQ(log, (std::vector<std::string>{"m0:1", "m1:1", "m0:1"}));

    // A value never admitted has no manager: reported, and the rest of the batch is not passed on.
    const ::tavrin::test::ExpectedDebugAssertions expected;
    log.clear();
    composite->OnMessagesRemovedFromBuffer({audio, MakeMessage(MediaType::kControl, 0, 0), video});
    // The audio before the unknown control value has been passed on already; the video after it
    // has not.
    EXPECT_EQ(log, (std::vector<std::string>{"m0:1"}));
    EXPECT_EQ(expected.CountContaining("Expected map to contain a manager for discriminator value [control]"), 1u);
}

TEST(CompositeBufferSizeManagerTest, AValueWithoutAManagerIsRefused) {
    const pipeline::test::ScopedUnthrottledChecks unthrottled;
    struct Case {
        const char* name;
        std::shared_ptr<Composite::ManagerFactory> factory;
        size_t reports;
    };
    // A factory that returns null is a quiet refusal, while a missing factory is reported. Both
    // give the caller the same reason text.
    const std::vector<Case> cases = {
        {"a factory that yields nothing", std::make_shared<EmptyFactory>(), 0},
        {"no factory at all", nullptr, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ::tavrin::test::ExpectedDebugAssertions expected;
        const auto composite = Composite::Create(ByMediaType(), c.factory);
        // The second offer meets the entry kept from the first. The refusal repeats, but the
        // report does not, so the expected count for a null factory is 1 and not 2.
        for (int i = 0; i < 2; ++i) {
            std::ostringstream reason;
            EXPECT_FALSE(composite->CanBufferMessage(MakeMessage(MediaType::kAudio, i, 0), &reason));
            EXPECT_EQ(reason.str(), "Unable to get a queue size manager");
        }
        // The empty entry is kept: the factory is not asked again.
        EXPECT_EQ(expected.CountContaining("Do not have a factory for discriminator value [audio]"), c.reports);
    }
}

}  // namespace
}  // namespace threading
}  // namespace pipeline
}  // namespace tavrin
