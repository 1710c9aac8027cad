#pragma once

#include "MediaSessionFixture.h"
#include "PictureMatching.h"

#include "Sdk/Kovra/MediaStream.h"
#include "Sdk/Kovra/Renderer.h"
#include "Sdk/Kovra/RendererOptions.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <vector>

namespace tavrin {
namespace sdk {
namespace test {

// The first `count` pictures a new renderer of the stream shows; fewer, with a failed expectation, when
// they do not come within 20 s.
inline std::vector<PictureRecorder::Picture> FirstRenderedPictures(
    const std::shared_ptr<tavrin::kovra::MediaStream>& stream, size_t count) {
    tavrin::kovra::RendererOptions devices;
    devices.useNullAudioDevice = true;
    auto renderer = stream->CreateRenderer(devices);
    EXPECT_TRUE(renderer);
    if (!renderer) {
        return {};
    }
    renderer->SetRenderSurfaceReadyCallback([](const std::shared_ptr<tavrin::kovra::Renderer>&, const void*) {});
    PictureRecorder rendered(count);
    renderer->SetFrameReadyCallback(stream->GetVideoTracks().front(), rendered.Callback());
    EXPECT_EQ(renderer->Start(), tavrin::kovra::RendererStartStatus::Ok);
    EXPECT_TRUE(PumpMainQueueUntil([&] { return rendered.Count() >= count; }, std::chrono::seconds(20)))
        << rendered.Count() << " pictures rendered";
    renderer->Stop();
    return rendered.Pictures();
}

}  // namespace test
}  // namespace sdk
}  // namespace tavrin
