#include "HttpNetworkClient.h"

#include <curl/curl.h>
#include <mutex>

#include "bus/network/AnswerBody.h"
#include "bus/network/TransferTask.h"
#include "host/engine/Engine.h"

namespace Bus {

// One multi handle shared by the transfers of a client; kept alive by every running task so
// a task that outlives its client still releases its transfer correctly.
class CurlMulti {
  public:
    CurlMulti() {
        // Global initialisation has to precede the first handle and runs once per process, however
        // many clients are created.
        static std::once_flag once;
        std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        multi_ = curl_multi_init();
        // Bursts to one host queue instead of opening a connection each.
        curl_multi_setopt(multi_, CURLMOPT_MAX_HOST_CONNECTIONS, 6L);
    }
    // Every Transfer shares ownership of this object, so its easy handle is already removed when
    // the multi handle is cleaned up, the order libcurl asks for.
    ~CurlMulti() { curl_multi_cleanup(multi_); }
    CurlMulti(const CurlMulti&) = delete;
    CurlMulti& operator=(const CurlMulti&) = delete;

    CURLM* handle() const { return multi_; }

    // Advances every transfer once per frame of the current engine, then marks the finished
    // ones (their result is read right away, so no message waits across frames).
    void Poll() {
        host::Engine* engine = host::Engine::CurrentOrNull();
        long long frame = engine ? engine->FrameCount() : -1;
        // Frame numbers are comparable only within one engine, hence the engine check. Without an
        // engine the frame is -1, the test fails and every call polls.
        if (engine == lastEngine_ && frame == lastFrame_ && frame >= 0) return;
        lastEngine_ = engine;
        lastFrame_ = frame;
        int running = 0;
        curl_multi_perform(multi_, &running);
        int queued = 0;
        // One perform can end several transfers, so the queue is drained completely; the result is
        // copied out because the message doesn't outlive later calls on the handle.
        while (CURLMsg* msg = curl_multi_info_read(multi_, &queued)) {
            if (msg->msg != CURLMSG_DONE) continue;
            void* state = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &state);
            if (state) static_cast<Finish*>(state)->Set(msg->data.result);
        }
    }

    struct Finish {
        // The result has meaning only once done is true. It is set by Poll, or by the Transfer
        // constructor when the transfer couldn't start.
        bool done = false;
        CURLcode result = CURLE_OK;
        void Set(CURLcode code) {
            done = true;
            result = code;
        }
    };

    // A plain counter without a lock, so transfers must be created and destroyed on one thread.
    int active = 0;

  private:
    CURLM* multi_;
    // Compared only, never dereferenced.
    host::Engine* lastEngine_ = nullptr;
    long long lastFrame_ = -1;
};

namespace {

// A body over its limit aborts the transfer.
size_t AppendBody(char* data, size_t size, size_t count, void* user) {
    size_t length = size * count;
    return static_cast<AnswerBody*>(user)->Append(data, length) ? length : CURL_WRITEFUNC_ERROR;
}

// One platform request from creation to release; the destructor is the release.
class Transfer {
  public:
    Transfer(std::shared_ptr<CurlMulti> multi, const NetworkRequest& request)
        : multi_(std::move(multi)), easy_(curl_easy_init()) {
        errorBuffer_[0] = '\0';
        if (!easy_) {
            // A failed start is recorded as a finished transfer, so the first Done returns true
            // and the caller still gets its callback with an error.
            finish_.Set(CURLE_OUT_OF_MEMORY);
            return;
        }
        Configure(request);
        if (curl_multi_add_handle(multi_->handle(), easy_) != CURLM_OK) {
            finish_.Set(CURLE_FAILED_INIT);
            return;
        }
        // Set only after the handle was accepted, so the destructor neither removes a handle that
        // was never added nor lowers the counter for it.
        added_ = true;
        ++multi_->active;
    }

    ~Transfer() {
        // The easy handle leaves the multi handle before it is cleaned up, and the header list
        // goes last because the easy handle refers to it until then.
        if (added_) {
            curl_multi_remove_handle(multi_->handle(), easy_);
            --multi_->active;
        }
        if (easy_) curl_easy_cleanup(easy_);
        if (headers_) curl_slist_free_all(headers_);
    }

    // libcurl holds pointers to finish_, errorBuffer_ and body_, so the object must stay at one
    // address.
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    bool Done() {
        if (!finish_.done) multi_->Poll();
        return finish_.done;
    }

    NetworkResponse Response() const {
        NetworkResponse response;
        long status = 0;
        if (easy_) curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
        // An answer that did not arrive whole (timed out mid-body, cut off, too long) is no
        // answer: its status line alone says nothing about the server's state.
        if (finish_.result != CURLE_OK) status = 0;
        response.StatusCode = status;
        response.Body = body_.Bytes();
        response.Success = finish_.result == CURLE_OK && status > 0 && status < 400;
        if (body_.TooLarge() || finish_.result == CURLE_FILESIZE_EXCEEDED) {
            response.Success = false;
            response.ErrorMessage = body_.Refusal();
        } else if (!response.Success) {
            if (finish_.result != CURLE_OK)
                response.ErrorMessage = errorBuffer_[0] ? std::string(errorBuffer_)
                                                        : curl_easy_strerror(finish_.result);
            else
                response.ErrorMessage = StatusLine(status);
        }
        return response;
    }

  private:
    // "HTTP/1.1 404 Not Found", with the version the answer came in.
    std::string StatusLine(long status) const {
        // Any version other than 1.0, 2 or 3, including an unknown one, is written as HTTP/1.1.
        long version = CURL_HTTP_VERSION_NONE;
        curl_easy_getinfo(easy_, CURLINFO_HTTP_VERSION, &version);
        const char* name = version == CURL_HTTP_VERSION_1_0   ? "HTTP/1.0"
                           : version == CURL_HTTP_VERSION_2_0 ? "HTTP/2"
                           : version == CURL_HTTP_VERSION_3   ? "HTTP/3"
                                                              : "HTTP/1.1";
        return std::string(name) + " " + std::to_string(status) + " " + ReasonPhrase(status);
    }

    // Uses fixed texts because HTTP/2 and HTTP/3 answers carry no reason phrase. Codes not listed
    // get a general one: 504 gives "Server Error", 418 "Client Error".
    static std::string ReasonPhrase(long status) {
        switch (status) {
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 409:
            return "Conflict";
        case 429:
            return "Too Many Requests";
        case 500:
            return "Internal Server Error";
        case 502:
            return "Bad Gateway";
        case 503:
            return "Service Unavailable";
        default:
            return status >= 500 ? "Server Error" : "Client Error";
        }
    }

    void Configure(const NetworkRequest& request) {
        curl_easy_setopt(easy_, CURLOPT_PRIVATE, &finish_);
        curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, errorBuffer_);
        curl_easy_setopt(easy_, CURLOPT_URL, request.Url.c_str());
        curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &AppendBody);
        body_.SetLimit(request.MaxAnswerBytes);
        curl_easy_setopt(easy_, CURLOPT_WRITEDATA, &body_);
        // A declared length over the limit is refused before any of the body is read.
        curl_easy_setopt(easy_, CURLOPT_MAXFILESIZE_LARGE,
                         static_cast<curl_off_t>(request.MaxAnswerBytes));
        curl_easy_setopt(easy_, CURLOPT_TIMEOUT, static_cast<long>(request.TimeoutSeconds));
        if (!request.Body.empty()) {
            curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(request.Body.size()));
            curl_easy_setopt(easy_, CURLOPT_COPYPOSTFIELDS, request.Body.c_str());
        } else if (request.Method == "POST") {
            curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE, 0L);
            curl_easy_setopt(easy_, CURLOPT_POSTFIELDS, "");
        }
        if (request.Method != "GET" || !request.Body.empty())
            curl_easy_setopt(easy_, CURLOPT_CUSTOMREQUEST, request.Method.c_str());
        for (const auto& [name, value] : request.Headers)
            headers_ = curl_slist_append(headers_, (name + ": " + value).c_str());
        // The body carries no content type of its own, and is sent without waiting for
        // "100 Continue".
        if (!request.Body.empty() && !request.Headers.Find("Content-Type"))
            headers_ = curl_slist_append(headers_, "Content-Type:");
        headers_ = curl_slist_append(headers_, "Expect:");
        curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headers_);
    }

    std::shared_ptr<CurlMulti> multi_;
    CURL* easy_;
    curl_slist* headers_ = nullptr;
    AnswerBody body_;
    char errorBuffer_[CURL_ERROR_SIZE];
    CurlMulti::Finish finish_;
    bool added_ = false;
};

} // namespace

HttpNetworkClient::HttpNetworkClient() : multi_(std::make_shared<CurlMulti>()) {}
HttpNetworkClient::~HttpNetworkClient() = default;

host::Task HttpNetworkClient::Send(NetworkRequest request, NetworkCallback callback) {
    return RunTransfer<Transfer>(multi_, std::move(request), std::move(callback));
}

void HttpNetworkClient::WaitForActivity(int milliseconds) {
    // Polling with nothing to watch would sleep for the full timeout, hence the early return.
    if (multi_->active == 0) return;
    int events = 0;
    // Only waits; the transfers move on at the next Poll.
    curl_multi_poll(multi_->handle(), nullptr, 0, milliseconds, &events);
}

int HttpNetworkClient::ActiveTransfers() const {
    return multi_->active;
}

} // namespace Bus
