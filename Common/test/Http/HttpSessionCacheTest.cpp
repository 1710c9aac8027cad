#include "Common/Http/HttpSessionCacheBuilder.h"
#include "Container/LruCache.h"

#include "Common/System/TavrinException.h"

#include <gtest/gtest.h>

#include <vector>

namespace tavrin {
namespace http {
namespace {

class KeyedSession : public ISession {
public:
    explicit KeyedSession(std::string key) : key(std::move(key)) {}
    void Abort() override { aborted = true; }
    bool IsAborted() const override { return aborted; }
    bool IsValidForUri(const std::string&) const override { return true; }

    std::string key;
    bool aborted = false;
};

class HttpSessionCacheTest : public ::testing::Test {
protected:
    std::shared_ptr<HttpSessionCache> Build(size_t size = 5) {
        return HttpSessionCacheBuilder()
            .WithCacheSize(size)
            .WithHttpSessionBuilder([this](const std::string& key) {
                providerKeys.push_back(key);
                return std::make_shared<KeyedSession>(key);
            })
            .BuildSessionCache();
    }

    static std::string KeyOf(const std::shared_ptr<ISession>& session) {
        return std::static_pointer_cast<KeyedSession>(session)->key;
    }

    std::vector<std::string> providerKeys;
};

TEST_F(HttpSessionCacheTest, KeysAreOriginsWithTheEffectivePort) {
    auto cache = Build();
    const struct {
        const char* uri;
        const char* key;
    } cases[] = {
        {"https://cdn.example/live/playlist.m3u8?token=1", "https://cdn.example:443"},
        {"https://cdn.example:443/live/segment1.ts", "https://cdn.example:443"},
        {"https://cdn.example:8443/live/segment1.ts", "https://cdn.example:8443"},
        {"http://cdn.example/x#frag", "http://cdn.example:80"},
        {"http://user:pw@cdn.example:8080/x", "http://cdn.example:8080"},
        {"http://[::1]:8080/x", "http://[::1]:8080"},
        {"/only/a/path", "/only/a/path"},
        {"http://[bad", "http://[bad"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cache->MakeCacheKeyFromUri(c.uri), c.key) << c.uri;
    }
}

TEST_F(HttpSessionCacheTest, OneSessionPerOriginMadeFromTheKey) {
    auto cache = Build();
    std::shared_ptr<ISession> playlist = cache->Get("https://cdn.example/live/playlist.m3u8");
    std::shared_ptr<ISession> segment = cache->Get("https://cdn.example:443/live/segment7.ts?x=1");
    EXPECT_EQ(playlist, segment);
    EXPECT_NE(cache->Get("https://cdn.example:8443/live/segment7.ts"), playlist);
    EXPECT_EQ(providerKeys, (std::vector<std::string>{"https://cdn.example:443", "https://cdn.example:8443"}));
    EXPECT_EQ(KeyOf(playlist), "https://cdn.example:443");

    // Unparsable URIs reach the provider unchanged.
    EXPECT_EQ(KeyOf(cache->Get("http://[bad")), "http://[bad");
}

TEST_F(HttpSessionCacheTest, EvictsTheLeastRecentlyAskedOrigin) {
    auto cache = Build(5);
    for (int index = 0; index < 5; ++index) {
        cache->Get("https://host" + std::to_string(index) + ".example/x");
    }
    cache->Get("https://host0.example/y");  // host1 is now the least recently used
    cache->Get("https://host5.example/x");
    providerKeys.clear();
    cache->Get("https://host0.example/z");
    EXPECT_TRUE(providerKeys.empty());
    cache->Get("https://host1.example/z");
    EXPECT_EQ(providerKeys, (std::vector<std::string>{"https://host1.example:443"}));
}

TEST_F(HttpSessionCacheTest, AnAbortedSessionIsReplaced) {
    auto cache = Build();
    std::shared_ptr<ISession> first = cache->Get("https://cdn.example/a");
    first->Abort();
    std::shared_ptr<ISession> second = cache->Get("https://cdn.example/b");
    EXPECT_NE(first, second);
    EXPECT_FALSE(second->IsAborted());
    EXPECT_EQ(cache->Get("https://cdn.example/c"), second);
    EXPECT_EQ(providerKeys.size(), 2u);
}

TEST_F(HttpSessionCacheTest, RefusesMissingBuildersAndZeroSize) {
    const struct {
        size_t size;
        bool withBuilder;
        const char* message;
    } cases[] = {
        {5, false, "A HttpSession builder function is necessary"},
        {0, true, "Cannot create a null size cache"},
    };
    for (const auto& c : cases) {
        HttpSessionCacheBuilder builder;
        builder.WithCacheSize(c.size);
        if (c.withBuilder) {
            builder.WithHttpSessionBuilder([](const std::string&) { return std::shared_ptr<ISession>(); });
        }
        try {
            builder.BuildSessionCache();
            ADD_FAILURE() << c.message;
        } catch (const system::TavrinException& exception) {
            EXPECT_NE(std::string(exception.what()).find(c.message), std::string::npos) << exception.what();
        }
    }
    try {
        HttpSessionCache(std::make_shared<container::LruCache<std::string, std::shared_ptr<ISession>>>(1),
                         HttpSessionCache::SessionProvider());
        ADD_FAILURE();
    } catch (const system::TavrinException& exception) {
        EXPECT_NE(std::string(exception.what()).find("A value provider function must be defined"), std::string::npos);
    }
}

TEST_F(HttpSessionCacheTest, ProviderFailuresReachTheCallerAndStoreNothing) {
    int calls = 0;
    auto cache = HttpSessionCacheBuilder()
                     .WithHttpSessionBuilder([&calls](const std::string&) -> std::shared_ptr<ISession> {
                         if (++calls == 1) {
                             throw std::runtime_error("refused");
                         }
                         return std::make_shared<KeyedSession>("made");
                     })
                     .BuildSessionCache();
    EXPECT_THROW(cache->Get("https://a.example/x"), std::runtime_error);
    EXPECT_EQ(KeyOf(cache->Get("https://a.example/x")), "made");
    EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace http
}  // namespace tavrin
