/*
 * Checks how the app tells its own page's requests from others. One guard, made with a secret and
 * a port, judges a table of requests by the secret, the Host, and for requests that change
 * something the Origin and the fetch site. Judge returns a verdict and, for an allowed request,
 * the path with the secret taken off. Each refused row has one thing wrong and the rest right, so
 * its verdict shows which rule refused it.
 */
#include "app/RequestGuard.h"

#include <gtest/gtest.h>

#include <string>

namespace tovrel::cli {
namespace {

// Round brackets matter: in braces, 64 and 'a' would be taken as a string of two characters.
const std::string kSecret(64, 'a');
constexpr int kPort = 4321;

struct Case {
    const char* what;
    RequestFacts request;
    Verdict verdict;
    const char* path;  // kAllowed: the path without the secret
};

TEST(RequestGuardTest, AllowsOnlyThePagesOwnRequests) {
    const std::string page = "/s/" + kSecret;
    // The request's texts are method, path, Host, Origin, fetch site and the secret's header. The
    // secret may come in the path or in the header. The short one is 63 times 'a', a beginning of
    // the real secret, so comparing just the shorter length would let it through. An absent Origin
    // is allowed on a POST unless the fetch site says cross-site, while the text "null" counts as
    // a foreign origin.
    const Case cases[] = {
        {"the page", {"GET", page + "/", "127.0.0.1:4321", "", "", ""}, Verdict::kAllowed, "/"},
        {"the page without its slash",
         {"GET", page, "127.0.0.1:4321", "", "", ""},
         Verdict::kAllowed,
         "/"},
        {"a call by name",
         {"GET", page + "/api/hello", "localhost:4321", "", "", ""},
         Verdict::kAllowed,
         "/api/hello"},
        {"the secret in the header",
         {"GET", "/api/hello", "127.0.0.1:4321", "", "", kSecret},
         Verdict::kAllowed,
         "/api/hello"},
        {"no secret", {"GET", "/", "127.0.0.1:4321", "", "", ""}, Verdict::kNoSecret, ""},
        {"a secret one character short",
         {"GET", "/s/" + kSecret.substr(1) + "/", "127.0.0.1:4321", "", "", ""},
         Verdict::kNoSecret,
         ""},
        {"another secret",
         {"GET", "/s/" + std::string(64, 'b') + "/", "127.0.0.1:4321", "", "", ""},
         Verdict::kNoSecret,
         ""},
        {"an empty header", {"GET", "/", "127.0.0.1:4321", "", "", ""}, Verdict::kNoSecret, ""},
        {"a rebound name",
         {"GET", page + "/", "evil.example:4321", "", "", ""},
         Verdict::kForeignHost,
         ""},
        {"another port",
         {"GET", page + "/", "127.0.0.1:4322", "", "", ""},
         Verdict::kForeignHost,
         ""},
        {"no Host", {"GET", page + "/", "", "", "", ""}, Verdict::kForeignHost, ""},
        {"a POST of the page",
         {"POST", page + "/api/open", "127.0.0.1:4321", "http://127.0.0.1:4321", "same-origin", ""},
         Verdict::kAllowed,
         "/api/open"},
        {"a POST of another site",
         {"POST", page + "/api/open", "127.0.0.1:4321", "http://evil.example", "", ""},
         Verdict::kForeignOrigin,
         ""},
        {"a POST of another port",
         {"POST", page + "/api/open", "127.0.0.1:4321", "http://127.0.0.1:9", "", ""},
         Verdict::kForeignOrigin,
         ""},
        {"a cross-site POST without Origin",
         {"POST", page + "/api/open", "127.0.0.1:4321", "", "cross-site", ""},
         Verdict::kForeignOrigin,
         ""},
        {"a null origin",
         {"PUT", page + "/x", "127.0.0.1:4321", "null", "", ""},
         Verdict::kForeignOrigin,
         ""},
        {"a tool's POST (no Origin)",
         {"POST", "/api/open", "127.0.0.1:4321", "", "", kSecret},
         Verdict::kAllowed,
         "/api/open"},
    };
    const RequestGuard guard(kSecret, kPort);
    for (const Case& c : cases) {
        const Judgement judgement = guard.Judge(c.request);
        EXPECT_EQ(judgement.verdict, c.verdict) << c.what;
        // The path has a meaning for allowed requests alone, so the empty paths of the refused
        // rows are not compared.
        if (c.verdict == Verdict::kAllowed) {
            EXPECT_EQ(judgement.path, c.path) << c.what;
        }
    }
    // The closing slash belongs to the path: a relative address in a page there resolves below the
    // secret.
    EXPECT_EQ(guard.PagePath(), page + "/");
}

}  // namespace
}  // namespace tovrel::cli
