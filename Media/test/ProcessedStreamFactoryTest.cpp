#include "Media/ProcessedStreamFactory.h"

#include "Common/Threading/DispatcherFactory.h"
#include "Common/Threading/ThreadsafeDispatcher.h"

#include "CommonTest/ThreadingTestServices.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace {

// Makes real dispatchers and records how producer-consumer dispatchers were asked for and which were
// made thread-safe.
class RecordingDispatcherFactory final : public threading::DispatcherFactory {
public:
    struct ProducerConsumerRequest {
        size_t capacity;
        std::string name;
        threading::ProducerConsumerOverflowPolicy policy;
        bool alwaysQueue;
        std::shared_ptr<threading::IDispatcher> made;
    };

    using threading::DispatcherFactory::DispatcherFactory;

    std::shared_ptr<threading::IDispatcher> CreateProducerConsumerBasedDispatcher(
        size_t capacity, const std::string& name, threading::ProducerConsumerOverflowPolicy policy,
        bool alwaysQueue) const override {
        auto made = DispatcherFactory::CreateProducerConsumerBasedDispatcher(capacity, name, policy, alwaysQueue);
        requests.push_back({capacity, name, policy, alwaysQueue, made});
        return made;
    }

    std::shared_ptr<threading::ThreadsafeDispatcher> EnsureThreadSafety(
        const std::shared_ptr<threading::IDispatcher>& dispatcher) const override {
        auto made = DispatcherFactory::EnsureThreadSafety(dispatcher);
        madeThreadSafe.emplace_back(dispatcher, made);
        return made;
    }
    using threading::DispatcherFactory::EnsureThreadSafety;

    mutable std::vector<ProducerConsumerRequest> requests;
    mutable std::vector<std::pair<std::shared_ptr<threading::IDispatcher>, std::shared_ptr<threading::IDispatcher>>>
        madeThreadSafe;
};

class ProcessedStreamFactoryTest : public ::testing::Test {
protected:
    std::shared_ptr<ProcessedStreamFactory> Make() const {
        return std::make_shared<ProcessedStreamFactory>(
            nullptr, nullptr, dispatcherFactory_, nullptr, services_.disposableFactory, nullptr, nullptr, nullptr,
            nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
            services_.threadFactory, nullptr, nullptr, nullptr, nullptr, nullptr);
    }

    test::ThreadingTestServices services_;
    std::shared_ptr<RecordingDispatcherFactory> dispatcherFactory_ =
        std::make_shared<RecordingDispatcherFactory>(services_.threadFactory, services_.producerConsumerThreadFactory,
                                                     services_.futureFactory, services_.disposableFactory);
};

TEST_F(ProcessedStreamFactoryTest, EachInstanceMakesItsOwnThreadSafeMultiBitRateStreamPipelineDispatcher) {
    const auto first = Make();
    const auto second = Make();

    ASSERT_EQ(dispatcherFactory_->requests.size(), 2u);
    ASSERT_EQ(dispatcherFactory_->madeThreadSafe.size(), 2u);
    const std::shared_ptr<ProcessedStreamFactory> instances[] = {first, second};
    for (size_t index = 0; index < 2; ++index) {
        SCOPED_TRACE(index);
        const auto& request = dispatcherFactory_->requests[index];
        EXPECT_EQ(request.capacity, 1000u);
        EXPECT_EQ(request.name, "IDispatcher_MultiBitRateStreamPipeline");
        EXPECT_EQ(request.policy, threading::ProducerConsumerOverflowPolicy::DropEarliest);
        EXPECT_FALSE(request.alwaysQueue);
        EXPECT_EQ(dispatcherFactory_->madeThreadSafe[index].first, request.made);
        EXPECT_EQ(instances[index]->GetMultiBitRateStreamPipelineDispatcher(),
                  dispatcherFactory_->madeThreadSafe[index].second);
        EXPECT_EQ(instances[index]->shared_from_this(), instances[index]);
    }
    EXPECT_NE(first->GetMultiBitRateStreamPipelineDispatcher(), second->GetMultiBitRateStreamPipelineDispatcher());
    // Each shares one Opus helper among the Opus filters it makes.
    ASSERT_NE(first->GetOpusUtilities(), nullptr);
    EXPECT_NE(first->GetOpusUtilities(), second->GetOpusUtilities());
}

}  // namespace
}  // namespace media
}  // namespace tavrin
