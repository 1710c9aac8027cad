#include "ChunkMachineryTestDoubles.h"
#include "CommonTest/CapturingLogSink.h"
#include "Media/DVR/ChunkFlingerBuilder.h"
#include "Media/DVR/ChunkServerFactory.h"
#include "Media/DVR/DvrSectionFactory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace media {
namespace dvr {
namespace {

using std::chrono::microseconds;
using std::chrono::seconds;
using DvrSectionTestDuration = boost::optional<microseconds>;

class DvrSectionTestBuilderFactory final : public generic::IFactory<ChunkFlingerBuilder, meta::TypeList<>> {
public:
    explicit DvrSectionTestBuilderFactory(const test::ChunkMachineryServices& services) : services_(services) {}
    std::shared_ptr<ChunkFlingerBuilder> Create() const override {
        return std::make_shared<ChunkFlingerBuilder>(services_.disposableFactory, services_.observableFactory,
                                                     services_.timeProvider, services_.logger);
    }

private:
    const test::ChunkMachineryServices& services_;
};

class DvrSectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        server_ = std::make_shared<test::ChunkMachineryScriptedServer>(services_);
        sectionDuration_ = services_.observableFactory->CreateBehaviorSubject<DvrSectionTestDuration, std::exception>(
            DvrSectionTestDuration());
        readAhead_ = services_.observableFactory->CreateSubject<microseconds, std::exception>();
        pause_ = services_.observableFactory->CreateBehaviorSubject<bool, MediaStatus>(false);
        queued_ = services_.observableFactory->CreateBehaviorSubject<microseconds, std::exception>(microseconds(0));
        chunks_ = services_.observableFactory->CreateSubject<ChunkWithSectionInfo, MediaStatus>();
        chunksSubscription_ = chunks_->Subscribe(DvrSection::ChunkSubject::SubscriberType(
            [this](const ChunkWithSectionInfo& chunk) { received_.push_back(chunk); }, [this] { ++completions_; },
            [this](const MediaStatus& status) { errors_.push_back(status); }));
        const auto chunkServers =
            std::make_shared<ChunkServerFactory>(services_.observableFactory, services_.disposableFactory,
                                                 services_.timeProvider, nullptr, services_.logger);
        factory_ = std::make_shared<DvrSectionFactory>(std::make_shared<DvrSectionTestBuilderFactory>(services_),
                                                       chunkServers, services_.logger);
        server_->PublishManifest(test::MakeChunkMachineryManifest(0, 9));
    }

    std::shared_ptr<DvrSection> Create() {
        return factory_->CreateDvrSection(test::ChunkMachineryTime("10:00:04"), sectionDuration_, readAhead_, pause_,
                                          queued_, server_, chunks_);
    }

    test::ChunkMachineryServices services_;
    std::shared_ptr<test::ChunkMachineryScriptedServer> server_;
    std::shared_ptr<observable::ISubject<DvrSectionTestDuration, std::exception>> sectionDuration_;
    std::shared_ptr<observable::ISubject<microseconds, std::exception>> readAhead_;
    std::shared_ptr<observable::ISubject<bool, MediaStatus>> pause_;
    std::shared_ptr<observable::ISubject<microseconds, std::exception>> queued_;
    std::shared_ptr<DvrSection::ChunkSubject> chunks_;
    std::unique_ptr<disposable::IDisposable> chunksSubscription_;
    std::shared_ptr<DvrSectionFactory> factory_;
    std::vector<ChunkWithSectionInfo> received_;
    int completions_ = 0;
    std::vector<MediaStatus> errors_;
};

TEST_F(DvrSectionTest, StartsOnceAndPublishesChunksTaggedWithTheSection) {
    tavrin::test::CapturingLogSink logs;
    const auto section = Create();
    EXPECT_TRUE(server_->RequestedIndices().empty());
    std::thread other([&section] { section->Start(); });
    section->Start();
    other.join();
    section->Start();
    // The section's window starts with chunk 2 (10:00:04 on 2 s chunks from 10:00:00).
    EXPECT_EQ(server_->RequestedIndices(), (std::vector<uint64_t>{2}));
    ASSERT_TRUE(server_->Answer(2));
    ASSERT_EQ(received_.size(), 1u);
    EXPECT_EQ(received_[0].sectionStartTime, test::ChunkMachineryTime("10:00:04"));
    EXPECT_EQ(received_[0].sectionDuration, sectionDuration_);
    EXPECT_EQ(received_[0].chunkWithInfo.chunk->GetIndex(), 2u);
    EXPECT_EQ(received_[0].chunkWithInfo.chunk->GetManifest()->chunkIndexRange.first, 2u);
    EXPECT_TRUE(logs.Contains("DvrSection[this="));
    EXPECT_TRUE(logs.Contains(", sectionStartTime=2026-12-31T10:00:04"));
    EXPECT_TRUE(logs.Contains(": starting"));
}

TEST_F(DvrSectionTest, OnlyChangedReadAheadWindowsReachTheFlinger) {
    tavrin::test::CapturingLogSink logs;
    const auto section = Create();
    section->Start();
    for (const auto window : {0, 30, 30, 35, 35, 30}) {
        readAhead_->OnNext(seconds(window));
    }
    size_t changes = 0;
    for (const auto& line : logs.Lines()) {
        changes += line.message.find(": maximum duration to read ahead has changed") != std::string::npos;
    }
    EXPECT_EQ(changes, 3u);
}

TEST_F(DvrSectionTest, CompletionLeavesTheSubjectOpenAndAFailureIsPassedOn) {
    {
        sectionDuration_->OnNext(DvrSectionTestDuration(seconds(2)));
        const auto section = Create();
        section->Start();
        ASSERT_TRUE(server_->Answer(2));
        EXPECT_EQ(received_.size(), 1u);
        EXPECT_EQ(completions_, 0);
    }
    SetUp();
    const auto section = Create();
    section->Start();
    ASSERT_TRUE(server_->Fail(2, MediaStatus::Timeout));
    EXPECT_EQ(errors_, (std::vector<MediaStatus>{MediaStatus::Timeout}));
}

TEST_F(DvrSectionTest, DestroyingTheSectionEndsRetrieval) {
    tavrin::test::CapturingLogSink logs;
    auto section = Create();
    section->Start();
    ASSERT_NE(server_->Outstanding(2), nullptr);
    const auto request = server_->Outstanding(2);
    section.reset();
    EXPECT_TRUE(logs.Contains(": destroying"));
    EXPECT_EQ(server_->Outstanding(2), nullptr);
    request->subscriber->OnNext(server_->ChunkFor(2));
    EXPECT_TRUE(received_.empty());
}

}  // namespace
}  // namespace dvr
}  // namespace media
}  // namespace tavrin
