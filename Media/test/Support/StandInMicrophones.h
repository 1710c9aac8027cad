#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tavrin {
namespace media {
namespace platform {
namespace audiotoolbox {
struct AudioSessionPort;
}  // namespace audiotoolbox
}  // namespace platform
namespace test {

// The built-in microphones the stand-in audio session lists as its input ports while this lives, each
// as its own id and name; the ports listed before come back at destruction.
class StandInMicrophones final {
public:
    explicit StandInMicrophones(const std::vector<std::pair<std::string, std::string>>& microphones);
    ~StandInMicrophones();
    StandInMicrophones(const StandInMicrophones&) = delete;
    StandInMicrophones& operator=(const StandInMicrophones&) = delete;

private:
    std::vector<std::shared_ptr<platform::audiotoolbox::AudioSessionPort>> previous_;
};

}  // namespace test
}  // namespace media
}  // namespace tavrin
