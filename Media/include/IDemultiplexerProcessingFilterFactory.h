#pragma once

#include "Media/IDemultiplexerProcessingFilterBuilder.h"

#include <memory>

namespace tavrin {
namespace media {

// Hands each demultiplexer the builder of the processing pipelines of its elementary streams.
class IDemultiplexerProcessingFilterFactory {
public:
    virtual ~IDemultiplexerProcessingFilterFactory() = default;

    virtual std::shared_ptr<IDemultiplexerProcessingFilterBuilder> CreateBuilder() const = 0;
};

}  // namespace media
}  // namespace tavrin
