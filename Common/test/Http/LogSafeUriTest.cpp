#include "Http/LogSafeUri.h"

#include <gtest/gtest.h>

namespace tavrin {
namespace http {
namespace {

TEST(LogSafeUriTest, MasksQueryValuesPasswordsAndFragments) {
    const struct {
        const char* uri;
        const char* masked;
    } cases[] = {
        {"https://api.example.com/v1/streams", "https://api.example.com/v1/streams"},
        {"https://a.example/p?token=s3cr3t", "https://a.example/p?token=***"},
        {"https://a.example/p?token=s3cr3t&x=1&flag&empty=", "https://a.example/p?token=***&x=***&***&empty=***"},
        {"https://a.example/p?", "https://a.example/p?"},
        {"https://user:pass@a.example:8443/p?k=v", "https://user:***@a.example:8443/p?k=***"},
        {"https://user@a.example/p", "https://user@a.example/p"},
        {"https://a.example/p/x@y:z", "https://a.example/p/x@y:z"},
        {"https://a.example/p?k=v#access_token=abc", "https://a.example/p?k=***#***"},
        {"/relative/path?sig=abc", "/relative/path?sig=***"},
        {"not a uri ?secret", "not a uri ?***"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LogSafeUri::Mask(c.uri), c.masked) << c.uri;
    }
}

}  // namespace
}  // namespace http
}  // namespace tavrin
