/*
 * Lets a test play a media stream without any media behind it: the test scripts what the stream
 * returns and checks how it is stopped, observed and rendered.
 */
#pragma once

#include "Sdk/Kovra/MediaStream.h"

#include <gmock/gmock.h>

namespace tavrin {
namespace sdk {
namespace test {

class MockMediaStream : public tavrin::kovra::MediaStream {
public:
    using Tracks = std::vector<std::shared_ptr<tavrin::kovra::MediaStreamTrack>>;

    MOCK_METHOD(void, Stop, (const std::string& reason), (override));
    MOCK_METHOD(void, SetStreamEndedCallback, (const StreamEndedCallback& callback), (override));
    // The two CreateRenderer overloads are told apart by argument count, so each needs its own
    // expectation; unscripted, either returns a null renderer.
    MOCK_METHOD(std::shared_ptr<tavrin::kovra::Renderer>, CreateRenderer, (), (const, override));
    MOCK_METHOD(std::shared_ptr<tavrin::kovra::Renderer>, CreateRenderer,
                (const tavrin::kovra::RendererOptions& options), (const, override));
    // The three track getters are independent: GetTracks does not join the audio and video lists,
    // and each is empty until scripted.
    MOCK_METHOD(Tracks, GetAudioTracks, (), (const, override));
    MOCK_METHOD(Tracks, GetVideoTracks, (), (const, override));
    MOCK_METHOD(Tracks, GetTracks, (), (const, override));
    MOCK_METHOD(tavrin::kovra::StreamEndedState, HasEnded, (), (const, override));
    MOCK_METHOD(std::shared_ptr<tavrin::common::Observable<tavrin::kovra::MediaStreamEndedInfo>>,
                GetObservableEndedInfo, (), (const, override));
};

}  // namespace test
}  // namespace sdk
}  // namespace tavrin
