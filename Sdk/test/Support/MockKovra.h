/*
 * Gives tests gmock doubles for a Kovra session and for its administrative counterpart. A test
 * sets expectations on a double and hands it to the code under test, which calls it through the
 * interface; gmock matches the call and runs the action chosen for it. No work happens behind a
 * call, so a callback argument runs only if the test's action invokes it. The interface is a
 * template parameter so that the administrative double can inherit the session mocks and add its
 * own on top.
 */
#pragma once

#include "Sdk/Kovra/Kovra.h"
#include "Sdk/Kovra/KovraAdmin.h"

#include <gmock/gmock.h>

namespace tavrin {
namespace sdk {
namespace test {

// A session whose every operation is a mock; Interface is Kovra or an interface derived from it.
template <typename Interface>
class BasicMockKovra : public Interface {
public:
    using Kovra = tavrin::kovra::Kovra;
    using AuthenticationCallback = Kovra::AuthenticationCallback;
    using OnlineCallback = Kovra::OnlineCallback;
    using OfflineCallback = Kovra::OfflineCallback;
    using EnumerateSourceDevicesCallback = Kovra::EnumerateSourceDevicesCallback;
    using UserMediaCallback = Kovra::UserMediaCallback;
    using PublishCallback = Kovra::PublishCallback;
    using SubscribeCallback = Kovra::SubscribeCallback;
    using LogMessageCollectionCallback = Kovra::LogMessageCollectionCallback;

    // With no action set, gmock returns a default-constructed value, here an empty string, whether
    // or not Start was called before.
    MOCK_METHOD(std::string, GetSessionId, (), (const, override));
    // The default here is a null pointer, so a test whose code subscribes to the session id must
    // return a real observable.
    MOCK_METHOD(std::shared_ptr<tavrin::common::Observable<std::string>>, GetObservableSessionId, (),
                (const, override));
    MOCK_METHOD(void, Initialize, (const tavrin::kovra::KovraInitializeOptions& options), (override));
    MOCK_METHOD(void, Shutdown, (), (override));
    // The callbacks arrive by reference, so a test that fires one after Start has returned must
    // save a copy. Counting arguments from zero, authenticationCallback is at index 1 for an
    // action that invokes it.
    MOCK_METHOD(void, Start,
                (const std::string& authenticationToken, const AuthenticationCallback& authenticationCallback,
                 const OnlineCallback& onlineCallback, const OfflineCallback& offlineCallback),
                (override));
    MOCK_METHOD(void, Stop, (), (override));
    MOCK_METHOD(void, EnumerateSourceDevices,
                (const EnumerateSourceDevicesCallback& callback, const tavrin::kovra::MediaType& mediaType),
                (override));
    MOCK_METHOD(void, GetUserMedia, (const tavrin::kovra::UserMediaOptions& options, const UserMediaCallback& callback),
                (override));
    // Both Publish overloads take four arguments and differ in type only at the second. An
    // expectation with a wildcard in that place is ambiguous; a matcher typed as a stream pointer
    // or as a string picks the overload.
    MOCK_METHOD(void, Publish,
                (const std::string& streamToken, const std::shared_ptr<tavrin::kovra::MediaStream>& mediaStream,
                 const PublishCallback& callback, const std::vector<std::string>& tags),
                (override));
    MOCK_METHOD(void, Publish,
                (const std::string& streamToken, const std::string& connectUri, const PublishCallback& callback,
                 const std::vector<std::string>& connectOptions),
                (override));
    MOCK_METHOD(void, PublishDetached,
                (const std::string& streamToken, const std::string& connectUri, const PublishCallback& callback,
                 const std::vector<std::string>& connectOptions),
                (override));
    MOCK_METHOD(void, Subscribe,
                (const std::string& streamToken, const SubscribeCallback& callback,
                 const tavrin::kovra::SubscribeOptions& options),
                (override));
    MOCK_METHOD(void, CollectLogMessages, (const LogMessageCollectionCallback& callback), (override));
    MOCK_METHOD(std::shared_ptr<tavrin::common::Observable<bool>>, GetObservableIsIdleStatus, (), (const, override));
};

using MockKovra = BasicMockKovra<tavrin::kovra::Kovra>;

// The administrative session, every operation a mock.
template <typename Interface>
class BasicMockKovraAdmin : public BasicMockKovra<Interface> {
public:
    using Admin = tavrin::kovra::KovraAdmin;
    using typename BasicMockKovra<Interface>::AuthenticationCallback;
    using typename BasicMockKovra<Interface>::OnlineCallback;
    using typename BasicMockKovra<Interface>::OfflineCallback;
    using BasicMockKovra<Interface>::Start;

    // Declaring Start here hides the inherited one by name, so the using-declaration above brings
    // the four-argument form back beside this one. The extra leading argument moves
    // authenticationCallback from index 1 to index 2.
    MOCK_METHOD(void, Start,
                (const std::string& applicationId, const std::string& secret,
                 const AuthenticationCallback& authenticationCallback, const OnlineCallback& onlineCallback,
                 const OfflineCallback& offlineCallback),
                (override));
    MOCK_METHOD(void, IssueAuthenticationToken,
                (const std::string& applicationId, const std::string& secret,
                 const Admin::IssueAuthenticationTokenCallback& callback, const std::vector<std::string>& capabilities),
                (override));
    // The session id precedes the callback, which puts the callback at index 3, against index 2 in
    // IssueAuthenticationToken.
    MOCK_METHOD(void, IssueStreamToken,
                (const std::string& applicationId, const std::string& secret, const std::string& sessionId,
                 const Admin::IssueStreamTokenCallback& callback, const std::string& originStreamId,
                 const std::vector<std::string>& capabilities),
                (override));
    MOCK_METHOD(void, ListStreams,
                (const std::string& applicationId, const std::string& secret,
                 const Admin::ListStreamsCallback& callback, const std::vector<std::string>& options,
                 const std::string& start, uint32_t length),
                (override));
    MOCK_METHOD(void, Ping, (const Admin::PingCallback& callback, const std::string& service, uint64_t cookie),
                (override));
};

}  // namespace test
}  // namespace sdk
}  // namespace tavrin
