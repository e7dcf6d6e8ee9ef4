// A small HTTP server for tests, on 127.0.0.1 with a port the system picks, running on its
// own thread. It records every request (method, target, headers in the order received,
// body) and answers each with what the test's script returns: a status, headers and a body,
// a chunked body that never ends, or no answer at all (the connection is held open until the
// server stops).
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testing_http {

struct RecordedRequest {
    std::string method;
    std::string target; // path and query as sent
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // The first header of that name (ignoring case), or "" when absent.
    std::string Header(const std::string& name) const;
    bool HasHeader(const std::string& name) const;
};

struct ScriptedReply {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    bool hang = false; // never answer
    bool drop = false; // close the connection without an answer
    // Sends `body` as one chunk after another, `chunkDelayMs` apart, until the client leaves.
    bool endless = false;
    int chunkDelayMs = 0;

    static ScriptedReply Json(std::string body, int status = 200) {
        return {status, std::move(body), "application/json", false};
    }
    static ScriptedReply Html(std::string body, int status) {
        return {status, std::move(body), "text/html", false};
    }
    static ScriptedReply Hang() { return {0, "", "", true}; }
    static ScriptedReply Drop() { return {0, "", "", false, true}; }
    static ScriptedReply Endless(std::string chunk, int chunkDelayMs) {
        return {200, std::move(chunk), "application/json", false, false, true, chunkDelayMs};
    }
};

class ScriptedHttpServer {
  public:
    using Script = std::function<ScriptedReply(const RecordedRequest&)>;

    // Answers {"code":0} until a script is set.
    ScriptedHttpServer();
    ~ScriptedHttpServer();
    ScriptedHttpServer(const ScriptedHttpServer&) = delete;
    ScriptedHttpServer& operator=(const ScriptedHttpServer&) = delete;

    void SetScript(Script script);
    // Answers every request with the same reply.
    void Reply(ScriptedReply reply);

    int port() const { return port_; }
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::vector<RecordedRequest> Requests() const;
    size_t RequestCount() const;
    // Connections the server has seen closed by the client.
    int ClosedConnections() const { return closed_.load(); }

  private:
    struct Impl;
    ScriptedReply Answer(const RecordedRequest& request);

    std::unique_ptr<Impl> impl_;
    mutable std::mutex mutex_;
    Script script_;
    std::vector<RecordedRequest> requests_;
    std::atomic<int> closed_{0};
    int port_ = 0;
    std::thread thread_;
};

} // namespace testing_http
