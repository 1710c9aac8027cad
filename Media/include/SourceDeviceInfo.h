#pragma once

#include "Media/ISourceDeviceInfo.h"

#include <string>
#include <utility>

namespace tavrin {
namespace media {

class SourceDeviceInfo final : public ISourceDeviceInfo {
public:
    SourceDeviceInfo(std::string name, pipeline::MediaType mediaType, std::string id)
        : name_(std::move(name)), mediaType_(mediaType), id_(std::move(id)) {}

    std::string GetName() const override { return name_; }
    pipeline::MediaType GetMediaType() const override { return mediaType_; }
    std::string GetId() const override { return id_; }

private:
    const std::string name_;
    const pipeline::MediaType mediaType_;
    const std::string id_;
};

}  // namespace media
}  // namespace tavrin
