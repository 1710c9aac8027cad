#pragma once

#include "Common/Logging/Logger.h"
#include "Common/System/IPrintable.h"
#include "Sdk/Api/ITransparentDecorator.h"
#include "Sdk/Kovra/Kovra.h"

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

// Writes a record before and after every call of the session it wraps, and wraps every callback so that its
// result is logged and the session, publishers, user-media streams and media streams it hands to the
// application come in logging decorators with the same logger. Tokens are never written.
class LoggingKovra : public tavrin::kovra::Kovra,
                     public system::IPrintable,
                     public ITransparentDecorator<tavrin::kovra::Kovra> {
public:
    LoggingKovra(const std::shared_ptr<tavrin::kovra::Kovra>& inner, const std::shared_ptr<logging::Logger>& logger);

    std::string GetSessionId() const override;
    std::shared_ptr<tavrin::common::Observable<std::string>> GetObservableSessionId() const override;
    void Initialize(const tavrin::kovra::KovraInitializeOptions& options) override;
    void Shutdown() override;
    void Start(const std::string& authenticationToken, const AuthenticationCallback& authenticationCallback,
               const OnlineCallback& onlineCallback, const OfflineCallback& offlineCallback) override;
    void Stop() override;
    void EnumerateSourceDevices(const EnumerateSourceDevicesCallback& callback,
                                const tavrin::kovra::MediaType& mediaType) override;
    void GetUserMedia(const tavrin::kovra::UserMediaOptions& options, const UserMediaCallback& callback) override;
    void Publish(const std::string& streamToken,
                 const std::shared_ptr<tavrin::kovra::MediaStream>& mediaStreamToPublish,
                 const PublishCallback& callback, const std::vector<std::string>& tags) override;
    void Publish(const std::string& streamToken, const std::string& connectUri, const PublishCallback& callback,
                 const std::vector<std::string>& connectOptions) override;
    void PublishDetached(const std::string& streamToken, const std::string& connectUri, const PublishCallback& callback,
                         const std::vector<std::string>& connectOptions) override;
    void Subscribe(const std::string& streamToken, const SubscribeCallback& callback,
                   const tavrin::kovra::SubscribeOptions& options) override;
    void CollectLogMessages(const LogMessageCollectionCallback& callback) override;
    std::shared_ptr<tavrin::common::Observable<bool>> GetObservableIsIdleStatus() const override;

    void Print(std::ostream* stream) const override;
    std::shared_ptr<tavrin::kovra::Kovra> GetInner() const override { return inner_; }

private:
    std::shared_ptr<tavrin::kovra::Kovra> inner_;
    std::shared_ptr<logging::Logger> logger_;
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin

namespace std {

// Prints the innermost session beneath any number of logging layers, querying only that one.
std::ostream& operator<<(std::ostream& stream, const std::shared_ptr<tavrin::kovra::Kovra>& kovra);

}  // namespace std
