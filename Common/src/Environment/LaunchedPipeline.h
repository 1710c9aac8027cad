#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Common/Environment/ProcessUtilities.h"

#include <sys/types.h>

#include <memory>
#include <mutex>
#include <vector>

namespace tavrin {
namespace environment {

// The programs of one started pipeline, until they are reaped. Thread-safe.
class LaunchedPipeline {
public:
    // Shares the pipeline among its clones; disposing any of them ends it.
    class Handle final : public disposable::IDisposable {
    public:
        explicit Handle(std::shared_ptr<LaunchedPipeline> pipeline) : pipeline_(std::move(pipeline)) {}
        std::unique_ptr<disposable::IDisposable> Clone() const override { return std::make_unique<Handle>(pipeline_); }
        void Dispose() override { pipeline_->Terminate(); }

    private:
        const std::shared_ptr<LaunchedPipeline> pipeline_;
    };

    // The last program writes to outputFd, or to this process's standard output when it is -1.
    // Fails with TavrinException, after ending the programs already started.
    static std::shared_ptr<LaunchedPipeline> Start(const ProcessUtilities::Pipeline& pipeline, int outputFd);

    LaunchedPipeline() = default;
    ~LaunchedPipeline();
    LaunchedPipeline(const LaunchedPipeline&) = delete;
    LaunchedPipeline& operator=(const LaunchedPipeline&) = delete;

    // Waits until every program has exited on its own.
    void Wait();
    // SIGTERM, then SIGKILL after the grace period, and reaps; idempotent.
    void Terminate();

private:
    std::mutex mutex_;
    std::vector<pid_t> running_;
};

}  // namespace environment
}  // namespace tavrin
