#include "RequestGuard.h"

#include <utility>

namespace tovrel::cli {

namespace {

constexpr std::string_view kSecretPrefix = "/s/";

// Compares in a time that does not depend on where the texts differ, so
// that the secret cannot be found a byte at a time.
bool SameSecret(std::string_view a, std::string_view b) {
    if (a.size() != b.size() || a.empty())
        return false;
    unsigned char difference = 0;
    for (size_t i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

bool ChangesState(std::string_view method) {
    return method != "GET" && method != "HEAD";
}

}  // namespace

RequestGuard::RequestGuard(std::string secret, int port)
    : secret_(std::move(secret)),
      hostByAddress_("127.0.0.1:" + std::to_string(port)),
      hostByName_("localhost:" + std::to_string(port)) {}

bool RequestGuard::OwnHost(std::string_view host) const {
    return host == hostByAddress_ || host == hostByName_;
}

bool RequestGuard::OwnOrigin(std::string_view origin) const {
    return origin == "http://" + hostByAddress_ || origin == "http://" + hostByName_;
}

Judgement RequestGuard::Judge(const RequestFacts& request) const {
    Judgement judgement;
    if (!OwnHost(request.host)) {
        judgement.verdict = Verdict::kForeignHost;
        return judgement;
    }
    std::string_view path = request.path;
    bool secret = SameSecret(request.secretHeader, secret_);
    if (path.substr(0, kSecretPrefix.size()) == kSecretPrefix) {
        std::string_view rest = path.substr(kSecretPrefix.size());
        const size_t slash = rest.find('/');
        if (SameSecret(rest.substr(0, slash), secret_)) {
            secret = true;
            path = slash == std::string_view::npos ? "/" : rest.substr(slash);
        }
    }
    if (!secret) {
        judgement.verdict = Verdict::kNoSecret;
        return judgement;
    }
    // A browser names the origin of every request that changes something;
    // a page of another site, opened in the clerk's browser, is refused
    // even if it had the secret.
    if (ChangesState(request.method) &&
        ((!request.origin.empty() && !OwnOrigin(request.origin)) ||
         (!request.fetchSite.empty() && request.fetchSite != "same-origin" &&
          request.fetchSite != "none"))) {
        judgement.verdict = Verdict::kForeignOrigin;
        return judgement;
    }
    judgement.verdict = Verdict::kAllowed;
    judgement.path = std::string(path);
    return judgement;
}

}  // namespace tovrel::cli
