#include "AppServer.h"

#include <httplib.h>

#include <utility>

#include "AppApi.h"
#include "AppPaths.h"
#include "PageAssets.h"

namespace tovrel::cli {

namespace {

using nlohmann::json;

// What every answer carries: the page loads nothing but its own files and
// runs no inline script; no other site may frame it or read it.
const httplib::Headers& SafetyHeaders() {
    static const httplib::Headers headers = {
        {"Content-Security-Policy",
         "default-src 'self'; script-src 'self'; style-src 'self'; img-src 'self' data:; "
         "connect-src 'self'; font-src 'self'; object-src 'none'; base-uri 'none'; "
         "form-action 'none'; frame-ancestors 'none'"},
        {"X-Content-Type-Options", "nosniff"},
        {"Referrer-Policy", "no-referrer"},
        {"Cross-Origin-Opener-Policy", "same-origin"},
        {"Cross-Origin-Resource-Policy", "same-origin"},
        {"Cache-Control", "no-store"},
        {"X-Frame-Options", "DENY"},
    };
    return headers;
}

const char* Refusal(Verdict verdict) {
    switch (verdict) {
        case Verdict::kForeignHost:
            return "foreign-host";
        case Verdict::kNoSecret:
            return "no-secret";
        case Verdict::kForeignOrigin:
            return "foreign-origin";
        case Verdict::kAllowed:
            break;
    }
    return "";
}

void Reply(httplib::Response& response, int status, const json& body) {
    response.status = status;
    response.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace),
                         "application/json; charset=utf-8");
}

// "/api/session/s1/edit" -> {"s1", "edit"}; empty when the path is no
// session's.
std::pair<std::string, std::string> SessionPath(const std::string& path) {
    constexpr std::string_view prefix = "/api/session/";
    if (path.compare(0, prefix.size(), prefix) != 0)
        return {};
    const std::string rest = path.substr(prefix.size());
    const size_t slash = rest.find('/');
    return {rest.substr(0, slash), slash == std::string::npos ? "" : rest.substr(slash + 1)};
}

}  // namespace

AppServer::AppServer(AppSettings settings, std::string secret)
    : settings_(std::move(settings)),
      secret_(std::move(secret)),
      engine_(settings_.definitions),
      sessions_(engine_, settings_.journals, settings_.language),
      server_(std::make_unique<httplib::Server>()) {
    server_->set_payload_max_length(AppEngine::kMaxCsvBytes);
    server_->set_default_headers(SafetyHeaders());
    const auto handle = [this](const httplib::Request& request, httplib::Response& response) {
        Handle(request, response);
    };
    server_->Get(".*", handle);
    server_->Post(".*", handle);
    server_->Put(".*", handle);
    server_->Delete(".*", handle);
    server_->Patch(".*", handle);
    server_->Options(".*", handle);
    server_->set_error_handler([](const httplib::Request&, httplib::Response& response) {
        if (response.body.empty())
            Reply(response, response.status,
                  {{"problem", response.status == 413 ? "too-large" : "refused"},
                   {"limit", AppEngine::kMaxCsvBytes}});
    });
}

AppServer::~AppServer() = default;

bool AppServer::Bind(int port) {
    if (port == 0)
        port_ = server_->bind_to_any_port("127.0.0.1");
    else
        port_ = server_->bind_to_port("127.0.0.1", port) ? port : -1;
    if (port_ <= 0)
        return false;
    guard_ = std::make_unique<RequestGuard>(secret_, port_);
    if (!settings_.startFile.empty()) {
        AppApi api(engine_, sessions_, settings_.workingFolder);
        const ApiReply opened = api.OpenPath({{"path", AppPaths::Utf8(settings_.startFile)},
                                              {"kind", settings_.kind},
                                              {"formVersion", settings_.formVersion}});
        if (opened.status == 200)
            startSession_ = opened.body.value("id", "");
        else
            startProblem_ = opened.body;
    }
    return true;
}

std::string AppServer::Address() const {
    return "http://127.0.0.1:" + std::to_string(port_) + guard_->PagePath();
}

void AppServer::Run() {
    server_->listen_after_bind();
}

void AppServer::Stop() {
    server_->stop();
}

std::optional<std::chrono::steady_clock::duration> AppServer::SinceLastPage() const {
    const int64_t last = lastPage_.load();
    if (last == 0)
        return std::nullopt;
    return std::chrono::steady_clock::now().time_since_epoch() -
           std::chrono::steady_clock::duration(last);
}

void AppServer::Handle(const httplib::Request& request, httplib::Response& response) {
    RequestFacts facts;
    facts.method = request.method;
    facts.path = request.path;
    facts.host = request.get_header_value("Host");
    facts.origin = request.get_header_value("Origin");
    facts.fetchSite = request.get_header_value("Sec-Fetch-Site");
    facts.secretHeader = request.get_header_value(RequestGuard::kSecretHeader);
    const Judgement judgement = guard_->Judge(facts);
    if (judgement.verdict != Verdict::kAllowed) {
        Reply(response, 403, {{"problem", Refusal(judgement.verdict)}});
        return;
    }
    try {
        Answer(request.method, judgement.path, request, response);
    } catch (const std::exception&) {
        Reply(response, 500, {{"problem", "internal"}});
    }
}

void AppServer::Answer(const std::string& method, const std::string& path,
                       const httplib::Request& request, httplib::Response& response) {
    if (method == "GET" && path.compare(0, 5, "/api/") != 0) {
        if (const PageAsset* asset = PageAssets::Find(path)) {
            response.set_content(std::string(asset->bytes), std::string(asset->type).c_str());
            return;
        }
        Reply(response, 404, {{"problem", "not-found"}});
        return;
    }
    AppApi api(engine_, sessions_, settings_.workingFolder);
    json body = json::object();
    if (method == "POST" && !request.body.empty() && path != "/api/upload") {
        body = json::parse(request.body, nullptr, false);
        if (body.is_discarded() || !body.is_object()) {
            Reply(response, 400, {{"problem", "bad-request"}});
            return;
        }
    }
    if (method == "GET" && path == "/api/hello") {
        Reply(response, 200,
              {{"language", settings_.language == Language::kEnglish ? "en" : "ja"},
               {"start", startSession_},
               {"startProblem", startProblem_},
               {"journals", sessions_.HasJournals()},
               {"working", AppPaths::Utf8(settings_.workingFolder)},
               {"definitions", AppPaths::Utf8(settings_.definitions)}});
        return;
    }
    if (method == "POST" && path == "/api/heartbeat") {
        lastPage_.store(std::chrono::steady_clock::now().time_since_epoch().count());
        Reply(response, 200, {{"revisions", sessions_.Revisions()}});
        return;
    }
    if (method == "POST" && path == "/api/open") {
        const ApiReply reply = api.OpenPath(body);
        Reply(response, reply.status, reply.body);
        return;
    }
    if (method == "POST" && path == "/api/upload") {
        const ApiReply reply = api.Upload(request.get_param_value("name"), request.body);
        Reply(response, reply.status, reply.body);
        return;
    }
    const auto [id, action] = SessionPath(path);
    if (!id.empty() && method == "GET" && action.empty()) {
        const ApiReply reply = api.Show(id, request.get_param_value("records") == "1");
        Reply(response, reply.status, reply.body);
        return;
    }
    if (!id.empty() && method == "POST" && !action.empty()) {
        const ApiReply reply = api.Act(id, action, body);
        Reply(response, reply.status, reply.body);
        return;
    }
    Reply(response, 404, {{"problem", "not-found"}});
}

}  // namespace tovrel::cli
