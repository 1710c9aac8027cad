#include "HlsDownloadFixture.h"

#include <boost/algorithm/string/predicate.hpp>

namespace tavrin {
namespace media {
namespace dvr {
namespace hls {
namespace test {

HlsDownloadFixture::HlsDownloadFixture()
    : sslContext_(os::PlatformServices::CreateSslContext(server_.GetAuthorityFile())),
      sessionBuilderFactory_(
          std::make_shared<const http::HttpSessionBuilderFactory>(sslContext_, services_.futureFactory)),
      utilities_(std::make_shared<const observable::ObservableUtilities>(services_.disposableFactory)),
      observableFactory_(
          std::make_shared<const observable::ObservableFactory>(utilities_, services_.disposableFactory)),
      backoff_(std::make_shared<const network::BackoffDelayCalculatorFactory>(
          std::make_shared<random::RandomNumberGeneratorFactory>())) {}

std::shared_ptr<HlsDownloaderSession> HlsDownloadFixture::CreateSession(
    const boost::optional<std::shared_ptr<HlsDownloaderSession::SessionIdObservable>>& sessionId) {
    const auto dispatcher = services_.concurrentDispatcherFactory->CreateMultiThreadedDispatcher(8, false);
    dispatcher->Start();
    return HlsDownloaderSession::CreateHlsDownloaderSession(
        dispatcher, backoff_,
        std::make_shared<const HlsTestRequestBuilders>(timers_, sessionBuilderFactory_, sslContext_),
        sessionBuilderFactory_,
        std::make_shared<const generic::TrivialFactory<http::HttpSessionCacheBuilder, http::HttpSessionCacheBuilder,
                                                       meta::TypeList<>, meta::TypeList<>>>(),
        observableFactory_, services_.disposableFactory, logger_, sessionId);
}

size_t HlsDownloadFixture::CountExchanges(const std::string& path) const {
    size_t count = 0;
    for (const std::string& line : server_.AccessLog()) {
        const size_t uri = line.find(' ');
        if (uri != std::string::npos && boost::algorithm::starts_with(line.substr(uri + 1), path)) {
            ++count;
        }
    }
    return count;
}

}  // namespace test
}  // namespace hls
}  // namespace dvr
}  // namespace media
}  // namespace tavrin
