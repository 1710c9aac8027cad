#pragma once

#include <string>

namespace tavrin {
namespace testbackend {

// The media side of the streams that the signalling sets up: one leg per stream, which makes the
// backend's offer and takes the client's answer.
class IStreamLegs {
public:
    virtual ~IStreamLegs() = default;

    // The offer of a new leg: it receives the client's media when `upload`, sends it otherwise.
    // A download leg sends the media of the upload stream `originStreamId`. Empty when no leg can be made.
    virtual std::string CreateOffer(const std::string& streamId, bool upload, const std::string& originStreamId) = 0;
    // False when the stream has no leg or the answer does not suit it.
    virtual bool ApplyAnswer(const std::string& streamId, const std::string& answer) = 0;
    virtual void Release(const std::string& streamId) = 0;
};

}  // namespace testbackend
}  // namespace tavrin
