/*
 * Doubles a captured user media stream, letting a test script the result of applying options and
 * supply the media stream that the code under test goes on to use.
 */
#pragma once

#include "Sdk/Kovra/UserMediaStream.h"

#include <gmock/gmock.h>

namespace tavrin {
namespace sdk {
namespace test {

class MockUserMediaStream : public tavrin::kovra::UserMediaStream {
public:
    MOCK_METHOD(tavrin::common::RequestStatus, ApplyOptions, (const tavrin::kovra::UserMediaOptions& options),
                (override));
    // Null by default, so a test whose code uses the inner stream must return one, for example a
    // MockMediaStream.
    MOCK_METHOD(std::shared_ptr<tavrin::kovra::MediaStream>, GetMediaStream, (), (const, override));
    MOCK_METHOD(void, SetLastVideoFrameCapturedReceivedCallback,
                (const LastVideoFrameCapturedReceivedCallback& callback), (override));
    MOCK_METHOD(void, SetFrameReadyCallback,
                (const std::shared_ptr<tavrin::kovra::MediaStreamTrack>& track,
                 const FrameReadyForProcessingCallback& callback),
                (override));
    MOCK_METHOD(void, RequestLastVideoFrameCaptured, (), (override));
};

}  // namespace test
}  // namespace sdk
}  // namespace tavrin
