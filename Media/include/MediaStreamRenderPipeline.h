#pragma once

#include "Common/Disposable/IDisposable.h"

#include <memory>

namespace tavrin {
namespace webrtc {
class IStreamSubscription;
}  // namespace webrtc
namespace media {

// The pipeline of one rendered track and the subscription that feeds it, which lives as long as the pipeline.
class MediaStreamRenderPipeline final : public disposable::IDisposable {
public:
    MediaStreamRenderPipeline(std::shared_ptr<webrtc::IStreamSubscription> subscription,
                              std::unique_ptr<disposable::IDisposable> pipeline)
        : subscription_(std::move(subscription)), pipeline_(std::move(pipeline)) {}
    // The pipeline goes before its subscription.
    ~MediaStreamRenderPipeline() override { pipeline_.reset(); }

    std::unique_ptr<disposable::IDisposable> Clone() const override {
        return std::make_unique<MediaStreamRenderPipeline>(subscription_, pipeline_ ? pipeline_->Clone() : nullptr);
    }
    void Dispose() override {
        if (pipeline_) {
            pipeline_->Dispose();
        }
    }

    const std::shared_ptr<webrtc::IStreamSubscription>& GetSubscription() const { return subscription_; }

private:
    const std::shared_ptr<webrtc::IStreamSubscription> subscription_;
    std::unique_ptr<disposable::IDisposable> pipeline_;
};

}  // namespace media
}  // namespace tavrin
