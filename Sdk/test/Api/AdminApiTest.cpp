/*
 * Checks how an SdkContext sets up its admin API client: which URI, credentials and time-out the
 * client gets, when there is none, which one the context keeps, and what its token operations
 * return or throw. The fixture obtains a context, and its TrySetup turns a Setup into the
 * arguments of TrySetupAdminApi. The big table compares the client's printed text, so one string
 * covers several settings at once. Credentials come from process-wide environment variables, so
 * tests that depend on them hold an AdminEnvironment while they set up. Token observables are
 * checked for null and dropped, not subscribed to.
 */
#include "Api/Authentication/AdminApi.h"
#include "Api/SdkContext.h"
#include "Api/SdkContextProvider.h"

#include "Common/System/TavrinException.h"
#include "Peer/CommonObjectFactory.h"

#include <gtest/gtest.h>
#include <boost/optional/optional_io.hpp>

#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tavrin {
namespace sdk {
namespace api {
namespace {

using namespace std::chrono_literals;
using Variables = std::vector<std::pair<std::string, std::string>>;

// Clear() unsets exactly these names, so a further variable set by a row must be listed here too,
// or it would survive into later rows and tests.
const char* const kAdminVariables[] = {"TAVRIN_APPLICATION_ID", "TAVRIN_SECRET", "TAVRIN_ADMIN_API_URI"};

// The admin API variables as given for the scope, the others unset; all unset after.
class AdminEnvironment {
public:
    explicit AdminEnvironment(const Variables& variables) {
        // Clearing first keeps values inherited from the shell out of the scope: a TAVRIN_SECRET
        // set on the machine could otherwise give credentials to a row that expects none.
        Clear();
        for (const auto& variable : variables) {
            // The final 1 overwrites an existing value. An empty string leaves the variable set
            // but empty, which is not the same as unset; the rows with an empty secret or admin
            // URI rely on that.
            setenv(variable.first.c_str(), variable.second.c_str(), 1);
        }
    }
    ~AdminEnvironment() { Clear(); }

private:
    // Changes the environment of the whole process without any lock, so a scope must begin before
    // a test starts its threads and end after they are joined.
    static void Clear() {
        for (const char* name : kAdminVariables) {
            unsetenv(name);
        }
    }
};

std::string Printed(const system::IPrintable& printable) {
    std::ostringstream stream;
    printable.Print(&stream);
    return stream.str();
}

// The secret contains a quote after "s3cr", so a search for that prefix finds a leak whether the
// text shows the quote raw or escaped. Rows that add an admin URI copy these entries by index, so
// a third entry would not reach them.
const Variables kCredentials = {{"TAVRIN_APPLICATION_ID", "example-app"}, {"TAVRIN_SECRET", "s3cr\"et"}};
const std::string kWithCredentials = "AdminCredentials[applicationId=example-app, secret=***]";

// GoogleTest constructs a new fixture for each test, so the provider is asked for a context each
// time. TheContextKeepsTheLastClientThatCouldBeCreated needs that context to arrive without a
// client.
class AdminApiTest : public ::testing::Test {
protected:
    // With no admin variables set, the defaults describe a set-up that yields no client: no
    // backend and no authentication token. Tests use a plain Setup as their failing case, so
    // changing a default here can change what they prove.
    struct Setup {
        std::string sessionUri = "wss://kovra.example.com/ws";
        boost::optional<system::Uri> backendUri;
        boost::optional<std::string> authenticationData;
        bool hasAuthenticationToken = false;
        // When left empty, the client is expected to print requestTimeout=15s.
        boost::optional<std::chrono::seconds> requestTimeout;
    };

    // The result has two levels: an empty optional means no client, and the pointer inside is
    // checked separately by the callers. The header is fixed and both route overrides are none, so
    // tests of other routes must call the context directly.
    boost::optional<std::shared_ptr<const api::authentication::AdminApi>> TrySetup(const Setup& setup) {
        return context_->TrySetupAdminApi(system::Uri(setup.sessionUri), setup.backendUri, setup.requestTimeout,
                                          setup.authenticationData, {{"X-Example", "value"}}, boost::none, boost::none,
                                          setup.hasAuthenticationToken);
    }

    // A member initialiser cannot end a test, so the fixture's tests assert that this is not null
    // before they use it.
    std::shared_ptr<SdkContext> context_ =
        SdkContextProvider::instance_->GetOrCreateContext(SdkContext::Options::kDefault, nullptr);
};

TEST_F(AdminApiTest, TheClientChoosesItsUriAndCredentialsFromTheBackendTheEnvironmentOrTheSessionUri) {
    ASSERT_NE(context_, nullptr);
    // Leaves the default wss session URI in place, so these rows also show that a backend wins
    // over the session URI when both are given.
    const auto withBackend = [](const std::string& uri) {
        Setup setup;
        setup.backendUri = system::Uri(uri);
        return setup;
    };
    const auto fromSession = [](const std::string& uri, bool hasToken = false) {
        Setup setup;
        setup.sessionUri = uri;
        setup.hasAuthenticationToken = hasToken;
        return setup;
    };
    Setup withData = withBackend("https://backend.example.com/tokens");
    withData.authenticationData = R"({"user":"u1"})";
    Setup withTimeout = fromSession("wss://kovra.example.com/ws");
    withTimeout.requestTimeout = 30s;
    // Present but empty data differs from boost::none: the same kind of backend without data gives
    // a client that prints {}, while this one must give none.
    Setup emptyData = withBackend("https://backend.example.com");
    emptyData.authenticationData = "";
    // Valid JSON, but an array, so this row fails if the set-up merely checks that the data
    // parses.
    Setup arrayData = withBackend("https://backend.example.com");
    arrayData.authenticationData = "[1]";

    struct Row {
        const char* name;
        Variables environment;
        Setup setup;
        // Empty: no client.
        std::string printed;
    };
    const std::vector<Row> rows = {
        {"a backend never gets the environment's credentials", kCredentials,
         withBackend("https://backend.example.com/tokens"),
         "AdminApi[isAvailable=1, credentials=N/A, uri=https://backend.example.com/tokens/, authenticationData={}\n, "
         "requestTimeout=15s]"},
        {"authentication data is kept, never printed",
         {},
         withData,
         "AdminApi[isAvailable=1, credentials=N/A, uri=https://backend.example.com/tokens/, authenticationData=***, "
         "requestTimeout=15s]"},
        {"no backend, no token, no credentials", {}, fromSession("wss://kovra.example.com/ws"), ""},
        {"an empty backend URI counts as none", {}, withBackend(""), ""},
        {"an id without a secret is no credentials",
         {{"TAVRIN_APPLICATION_ID", "example-app"}, {"TAVRIN_SECRET", ""}},
         fromSession("wss://kovra.example.com/ws"),
         ""},
        {"a token without credentials: a client that cannot create tokens",
         {},
         fromSession("wss://kovra.example.com/ws", true),
         "AdminApi[isAvailable=0, credentials=N/A, uri=https://kovra.example.com/kovra/, authenticationData={}\n, "
         "requestTimeout=15s]"},
        {"credentials, the default port of wss", kCredentials, fromSession("wss://kovra.example.com:443/ws"),
         "AdminApi[isAvailable=1, credentials=" + kWithCredentials +
             ", uri=https://kovra.example.com/kovra/, authenticationData={}\n, requestTimeout=15s]"},
        {"credentials, another port stays", kCredentials, fromSession("wss://kovra.example.com:8443/ws/path"),
         "AdminApi[isAvailable=1, credentials=" + kWithCredentials +
             ", uri=https://kovra.example.com:8443/kovra/, authenticationData={}\n, requestTimeout=15s]"},
        {"ws becomes http, over which credentials never go", kCredentials,
         fromSession("ws://kovra.example.com:8080/ws", true),
         "AdminApi[isAvailable=0, credentials=N/A, uri=http://kovra.example.com:8080/kovra/, "
         "authenticationData={}\n, requestTimeout=15s]"},
        {"http credentials dropped, and no token: no client", kCredentials,
         fromSession("ws://kovra.example.com:8080/ws"), ""},
        {"an http admin URI of the environment drops the credentials too",
         {kCredentials[0], kCredentials[1], {"TAVRIN_ADMIN_API_URI", "http://admin.example.com/api"}},
         fromSession("wss://kovra.example.com/ws", true),
         "AdminApi[isAvailable=0, credentials=N/A, uri=http://admin.example.com/api/, authenticationData={}\n, "
         "requestTimeout=15s]"},
        {"a WSS scheme in capitals", kCredentials, fromSession("WSS://kovra.example.com/ws"),
         "AdminApi[isAvailable=1, credentials=" + kWithCredentials +
             ", uri=https://kovra.example.com/kovra/, authenticationData={}\n, requestTimeout=15s]"},
        {"a backend over http gets no credentials anyway", kCredentials,
         withBackend("http://backend.example.com:8080/tokens"),
         "AdminApi[isAvailable=1, credentials=N/A, uri=http://backend.example.com:8080/tokens/, "
         "authenticationData={}\n, requestTimeout=15s]"},
        {"another scheme stays", kCredentials, fromSession("https://kovra.example.com/ws"),
         "AdminApi[isAvailable=1, credentials=" + kWithCredentials +
             ", uri=https://kovra.example.com/kovra/, authenticationData={}\n, requestTimeout=15s]"},
        {"the environment's admin URI gets its slash",
         {kCredentials[0], kCredentials[1], {"TAVRIN_ADMIN_API_URI", "https://admin.example.com/api"}},
         fromSession("wss://kovra.example.com/ws"),
         "AdminApi[isAvailable=1, credentials=" + kWithCredentials +
             ", uri=https://admin.example.com/api/, authenticationData={}\n, requestTimeout=15s]"},
        {"an empty admin URI is ignored",
         {kCredentials[0], kCredentials[1], {"TAVRIN_ADMIN_API_URI", ""}},
         fromSession("wss://kovra.example.com/ws"),
         "AdminApi[isAvailable=1, credentials=" + kWithCredentials +
             ", uri=https://kovra.example.com/kovra/, authenticationData={}\n, requestTimeout=15s]"},
        {"a request time-out of its own", kCredentials, withTimeout,
         "AdminApi[isAvailable=1, credentials=" + kWithCredentials +
             ", uri=https://kovra.example.com/kovra/, authenticationData={}\n, requestTimeout=30s]"},
        {"empty authentication data", {}, emptyData, ""},
        {"authentication data that is no object", {}, arrayData, ""},
        {"a backend URI that does not parse", {}, withBackend("https://exa mple.com:port/"), ""},
    };
    for (const auto& row : rows) {
        // Built anew for each row and alive until the row ends, so the variables are in place
        // during TrySetup and do not leak into the next row.
        const AdminEnvironment environment(row.environment);
        const auto client = TrySetup(row.setup);
        // The context may still hold the client of an earlier row here, so a failing row checks
        // the returned value and not GetAdminApi().
        if (row.printed.empty()) {
            EXPECT_FALSE(client) << row.name;
            continue;
        }
        // Guards the double dereference below. A failed ASSERT returns from the test body, so the
        // remaining rows are then not run.
        ASSERT_TRUE(client && *client) << row.name;
        EXPECT_EQ(Printed(**client), row.printed) << row.name;
        // Independent of the expected text, so it still catches the secret if someone copies a
        // leaking output into the table.
        EXPECT_EQ(Printed(**client).find("s3cr"), std::string::npos) << row.name;
        // Compares the pointers inside the optionals, so it demands the same object and not just
        // equal settings. The optional_io header lets GoogleTest print the optionals on failure.
        EXPECT_EQ(context_->GetAdminApi(), client) << row.name << ": the context keeps the client";
    }
}

TEST_F(AdminApiTest, TheContextKeepsTheLastClientThatCouldBeCreated) {
    ASSERT_NE(context_, nullptr);
    // Without this, credentials in the environment could let the default Setup succeed and the
    // failing steps below would prove nothing.
    const AdminEnvironment environment({});
    EXPECT_FALSE(context_->GetAdminApi()) << "empty after construction";
    Setup failing;
    EXPECT_FALSE(TrySetup(failing));
    EXPECT_FALSE(context_->GetAdminApi()) << "a failed set-up stores nothing";

    Setup first;
    first.backendUri = system::Uri("https://first.example.com/");
    const auto firstClient = TrySetup(first);
    ASSERT_TRUE(firstClient && *firstClient);
    EXPECT_EQ(context_->GetAdminApi(), firstClient);
    // Watches the first client without owning it. firstClient lives to the end of the test, so the
    // client must survive its replacement in the context.
    std::weak_ptr<const api::authentication::AdminApi> replaced = *firstClient;

    Setup second;
    second.backendUri = system::Uri("https://second.example.com/");
    const auto secondClient = TrySetup(second);
    ASSERT_TRUE(secondClient && *secondClient);
    EXPECT_NE(*secondClient, *firstClient);
    EXPECT_EQ(context_->GetAdminApi(), secondClient) << "a later success replaces the client";

    // Unlike the first failure, this one happens while a client is stored, and shows that a failed
    // set-up does not reset it.
    EXPECT_FALSE(TrySetup(failing));
    EXPECT_EQ(context_->GetAdminApi(), secondClient) << "a later failure keeps it";

    EXPECT_EQ(context_->GetAdminApi()->get()->GetUri().GetText(), "https://second.example.com/");
    EXPECT_EQ(context_->GetAdminApi()->get()->GetAuthenticationRoute(), "auth");
    EXPECT_EQ(context_->GetAdminApi()->get()->GetStreamRoute(), "stream");
    EXPECT_EQ(context_->GetAdminApi()->get()->GetAuthenticationHeaders(),
              api::authentication::AdminApi::Headers({{"X-Example", "value"}}));
    EXPECT_FALSE(replaced.expired()) << "still held here";
}

// Set-ups and reads from many threads: every set-up succeeds and the client kept is one of theirs.
TEST_F(AdminApiTest, SetUpsFromManyThreadsKeepOneOfTheirClients) {
    ASSERT_NE(context_, nullptr);
    const AdminEnvironment environment({});
    constexpr int kThreads = 6;
    constexpr int kSetUpsEach = 5;
    // One vector per writer, sized before the threads start: writer t touches created[t] alone,
    // and the main thread reads after the joins, so no lock is needed. Holding the clients also
    // keeps their addresses from being reused, which makes the later pointer comparison reliable.
    std::vector<std::vector<std::shared_ptr<const api::authentication::AdminApi>>> created(kThreads);
    std::atomic<bool> done{false};
    std::thread reader([&] {
        while (!done) {
            // Empty until the first set-up succeeds. The local copy shares ownership, so the
            // client stays alive while the writers replace it in the context.
            if (const auto client = context_->GetAdminApi()) {
                EXPECT_NE(client->get(), nullptr);
                EXPECT_EQ(client->get()->GetAuthenticationRoute(), "auth");
            }
            std::this_thread::yield();
        }
    });
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it while the thread runs.
        writers.emplace_back([&, t] {
            for (int i = 0; i < kSetUpsEach; ++i) {
                Setup setup;
                setup.backendUri =
                    system::Uri("https://backend" + std::to_string(t) + "-" + std::to_string(i) + ".example.com/");
                // A failed set-up is not reported here; it leaves the vector short, which the size
                // check after the joins detects.
                if (const auto client = TrySetup(setup)) {
                    created[t].push_back(*client);
                }
            }
        });
    }
    for (auto& writer : writers) {
        writer.join();
    }
    // Set after the writers have finished, so the reader overlaps their work. The reader must be
    // joined before done and the context go out of scope.
    done = true;
    reader.join();
    const auto kept = context_->GetAdminApi();
    ASSERT_TRUE(kept);
    bool found = false;
    for (const auto& clients : created) {
        // Each writer must contribute 5 clients, 30 in all, and the kept client has to be one of
        // those objects.
        EXPECT_EQ(clients.size(), static_cast<size_t>(kSetUpsEach));
        for (const auto& client : clients) {
            found = found || client == *kept;
        }
    }
    EXPECT_TRUE(found);
}

TEST_F(AdminApiTest, RouteOverridesReplaceTheDefaultRoutes) {
    ASSERT_NE(context_, nullptr);
    // The overrides are expected back as given, with or without a leading slash. The backend makes
    // credentials unnecessary, so this test needs no AdminEnvironment.
    const auto client = context_->TrySetupAdminApi(system::Uri("wss://kovra.example.com/ws"),
                                                   system::Uri("https://backend.example.com"), boost::none, boost::none,
                                                   {}, std::string("/token/auth"), std::string("streams"), false);
    ASSERT_TRUE(client && *client);
    EXPECT_EQ((*client)->GetAuthenticationRoute(), "/token/auth");
    EXPECT_EQ((*client)->GetStreamRoute(), "streams");
    EXPECT_EQ((*client)->GetRequestTimeout(), api::authentication::AdminApi::kDefaultRequestTimeout);
}

TEST_F(AdminApiTest, AClientWithoutCredentialsForThePlatformCreatesNoToken) {
    ASSERT_NE(context_, nullptr);
    const AdminEnvironment environment({});
    Setup setup;
    // The token is what makes a client exist here at all; without credentials or a backend it is
    // the isAvailable=0 case of the table.
    setup.hasAuthenticationToken = true;
    const auto client = TrySetup(setup);
    ASSERT_TRUE(client && *client);
    struct Row {
        const char* operation;
        // Defers the operation until the try block. The lambdas drop the returned observable, so
        // the exception must come from the call itself and not from a later subscription.
        std::function<void()> call;
        const char* endsWith;
    };
    const api::authentication::AdminApi& admin = **client;
    const Row rows[] = {
        {"authentication token", [&] { admin.CreateAuthenticationToken(); }, ": Cannot create authentication"},
        {"publisher stream token", [&] { admin.CreateStreamTokenForPublishing("session", {}); },
         ": Cannot create publisher stream token"},
        {"subscriber stream token", [&] { admin.CreateStreamTokenForSubscribing("session", {}, "origin", {}); },
         ": Cannot create subscriber stream token"},
    };
    for (const auto& row : rows) {
        try {
            row.call();
            ADD_FAILURE() << row.operation << ": no failure";
        } catch (const system::TavrinException& e) {
            const std::string message = e.what();
            const std::string ending = row.endsWith;
            // Allows a prefix before the client's printed text; the comparison after it then
            // requires the ending to close the message.
            EXPECT_NE(message.find(Printed(admin) + ending), std::string::npos) << row.operation << ": " << message;
            EXPECT_EQ(message.compare(message.size() - ending.size(), ending.size(), ending), 0)
                << row.operation << ": " << message;
        }
    }
}

// Token operations build their request and send nothing until subscribed; the client from the context
// goes with its owners, pending nothing.
TEST_F(AdminApiTest, AnAvailableClientReturnsColdObservables) {
    ASSERT_NE(context_, nullptr);
    Setup setup;
    // A backend makes the client available without credentials, so the result does not depend on
    // the environment.
    setup.backendUri = system::Uri("https://backend.example.com/");
    auto client = TrySetup(setup);
    ASSERT_TRUE(client && *client);
    EXPECT_NE((*client)->CreateAuthenticationToken(), nullptr);
    EXPECT_NE((*client)->CreateStreamTokenForPublishing("session", {"real-time"}), nullptr);
    EXPECT_NE((*client)->CreateStreamTokenForSubscribing("session", {}, "origin", {"other"}), nullptr);
}

// The context lives on the stack, so no shared pointer owns it and the set-up must throw
// std::bad_weak_ptr. A backend is given so that a lack of credentials cannot be what stops it, and
// afterwards no client may be stored.
TEST(AdminApiContextTest, AContextNotOwnedByASharedPointerCannotSetUpAClient) {
    const auto common = SdkContext::CreateAndInitializeCommonObjectFactory(false, nullptr);
    SdkContext context(common, SdkContext::Options::kDefault, nullptr);
    EXPECT_THROW(
        context.TrySetupAdminApi(system::Uri("wss://kovra.example.com/ws"), system::Uri("https://backend.example.com/"),
                                 boost::none, boost::none, {}, boost::none, boost::none, false),
        std::bad_weak_ptr);
    EXPECT_FALSE(context.GetAdminApi());
}

TEST(AdminApiTextTest, AUriEndsWithASlashUnlessItIsEmpty) {
    // Covers three cases: empty stays empty instead of becoming "/", a missing slash is added, and
    // an existing one is not doubled.
    const std::pair<const char*, const char*> rows[] = {{"", ""},
                                                        {"https://a.example.com", "https://a.example.com/"},
                                                        {"https://a.example.com/", "https://a.example.com/"}};
    for (const auto& row : rows) {
        EXPECT_EQ(api::authentication::AdminApi::EnsureUriEndsWithSlash(row.first), row.second) << row.first;
    }
}

}  // namespace
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
