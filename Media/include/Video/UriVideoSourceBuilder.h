/*
 * Gathers the services for reading video from a URI (a reader factory, a time provider, thread and
 * pipeline factories, a logger) and keeps them for the builder's life. The class declares no
 * setting or build step of its own; its builder interface comes from PendingVideoSourceBuilder,
 * which is given the class's name. Of the services, the reader factory is the one that callers can
 * get back.
 */
#pragma once

#include "Media/Video/PendingVideoSourceBuilder.h"
#include "Pipeline/PayloadFlows.h"

#include <memory>

namespace tavrin {
namespace environment {
class ITimeProvider;
}  // namespace environment
namespace logging {
class Logger;
}  // namespace logging
namespace media {
class UriMediaSourceReaderFactory;
}  // namespace media
namespace pipeline {
// Declaring the template is enough because this header only holds shared_ptrs to it; code that
// calls its methods must include the full definition, whose template parameters have to match
// these.
template <typename T>
class PayloadPipelineFactory2;
namespace threading {
class ProducerConsumerThreadFilterBuilderFactory;
}  // namespace threading
}  // namespace pipeline
namespace threading {
class ThreadFactory;
}  // namespace threading
namespace media {
namespace video {

// Builds video sources read from a URI.
class UriVideoSourceBuilder final : public PendingVideoSourceBuilder {
public:
    // Two threading namespaces meet in this list: tavrin::threading has ThreadFactory, while
    // tavrin::pipeline::threading has the thread filter builder factory.
    UriVideoSourceBuilder(const std::shared_ptr<UriMediaSourceReaderFactory>& uriMediaSourceReaderFactory,
                          const std::shared_ptr<environment::ITimeProvider>& timeProvider,
                          const std::shared_ptr<tavrin::threading::ThreadFactory>& threadFactory,
                          const std::shared_ptr<const pipeline::threading::ProducerConsumerThreadFilterBuilderFactory>&
                              threadFilterBuilderFactory,
                          const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>&
                              payloadPipelineFactory,
                          const std::shared_ptr<logging::Logger>& logger)
        : PendingVideoSourceBuilder("UriVideoSourceBuilder"),
          uriMediaSourceReaderFactory_(uriMediaSourceReaderFactory),
          timeProvider_(timeProvider),
          threadFactory_(threadFactory),
          threadFilterBuilderFactory_(threadFilterBuilderFactory),
          payloadPipelineFactory_(payloadPipelineFactory),
          logger_(logger) {}

    const std::shared_ptr<UriMediaSourceReaderFactory>& GetUriMediaSourceReaderFactory() const {
        return uriMediaSourceReaderFactory_;
    }

private:
    // The members are initialised after the base class and in this order, whatever order the
    // initialiser list has; keep the two alike when adding one.
    const std::shared_ptr<UriMediaSourceReaderFactory> uriMediaSourceReaderFactory_;
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<tavrin::threading::ThreadFactory> threadFactory_;
    const std::shared_ptr<const pipeline::threading::ProducerConsumerThreadFilterBuilderFactory>
        threadFilterBuilderFactory_;
    const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>> payloadPipelineFactory_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
