// Who may use the app's server: only the pages the tool opened. A request
// passes when it names the server by its own address (127.0.0.1:PORT or
// localhost:PORT, so that a page of another site whose name was made to
// point at 127.0.0.1 is refused), carries the launch's secret, and, when it
// changes something, comes from the server's own origin.
//
// The secret travels in the path (/s/SECRET/..., the address the tool
// opens: the page's files and calls are relative to it) or in the
// X-Tovrel-Secret header; never in a cookie, which a browser would also
// send to any other server on 127.0.0.1, whatever its port.
//
// Immutable once made; any thread.
#pragma once

#include <string>
#include <string_view>

namespace tovrel::cli {

// What a request shows of itself; empty for a header it does not carry.
struct RequestFacts {
    std::string method;
    std::string path;          // the request's path, without the query
    std::string host;          // the Host header
    std::string origin;        // the Origin header
    std::string fetchSite;     // the Sec-Fetch-Site header
    std::string secretHeader;  // the X-Tovrel-Secret header
};

enum class Verdict {
    kAllowed,
    kForeignHost,    // the Host header is not the server's own
    kNoSecret,       // neither the path nor the header carries the secret
    kForeignOrigin,  // a request that changes something from another origin
};

struct Judgement {
    Verdict verdict = Verdict::kNoSecret;
    std::string path;  // kAllowed: the path without the secret's part ("/" at least)
};

class RequestGuard {
public:
    static constexpr const char* kSecretHeader = "X-Tovrel-Secret";

    RequestGuard(std::string secret, int port);

    Judgement Judge(const RequestFacts& request) const;
    // The path of the page, to add to http://127.0.0.1:PORT.
    std::string PagePath() const { return "/s/" + secret_ + "/"; }

private:
    bool OwnHost(std::string_view host) const;
    bool OwnOrigin(std::string_view origin) const;

    std::string secret_;
    std::string hostByAddress_;  // "127.0.0.1:PORT"
    std::string hostByName_;     // "localhost:PORT"
};

}  // namespace tovrel::cli
