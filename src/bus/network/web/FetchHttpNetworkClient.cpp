// The HTTP transport in the browser: the same client as the desktop's (HttpNetworkClient.h),
// over the browser's fetch. Each Send is a frame task that starts one fetch and checks it once
// per frame; the browser answers between frames, so nothing blocks. Differences the browser
// imposes: redirects are followed by the browser, and the page's origin rules apply.
#include "bus/network/HttpNetworkClient.h"

#include <emscripten/fetch.h>

#include <cstring>
#include <vector>

#include "bus/network/AnswerBody.h"
#include "bus/network/TransferTask.h"
#include "host/engine/Engine.h"

namespace Bus {

// Counts the fetches in flight for ActiveTransfers.
class CurlMulti {
  public:
    int active = 0;
};

namespace {

// One fetch from start to release; the destructor is the release (closing a fetch still in
// flight aborts it and reports it through OnDone while this object is still alive).
class Transfer {
  public:
    Transfer(std::shared_ptr<CurlMulti> counter, const NetworkRequest& request)
        : counter_(std::move(counter)), answer_(request.MaxAnswerBytes) {
        emscripten_fetch_attr_t attr;
        emscripten_fetch_attr_init(&attr);
        std::string method = request.Method.empty() ? "GET" : request.Method;
        std::strncpy(attr.requestMethod, method.c_str(), sizeof(attr.requestMethod) - 1);
        attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
        attr.timeoutMSecs =
            request.TimeoutSeconds > 0 ? unsigned(request.TimeoutSeconds) * 1000u : 0;
        attr.userData = this;
        attr.onsuccess = &OnDone;
        attr.onerror = &OnDone;
        for (const auto& [name, value] : request.Headers) {
            headerText_.push_back(name);
            headerText_.push_back(value);
        }
        for (const auto& text : headerText_)
            headers_.push_back(text.c_str());
        headers_.push_back(nullptr);
        attr.requestHeaders = headers_.data();
        if (!request.Body.empty()) {
            body_ = request.Body;
            attr.requestData = body_.data();
            attr.requestDataSize = body_.size();
        }
        ++counter_->active;
        fetch_ = emscripten_fetch(&attr, request.Url.c_str());
        if (!fetch_) Finish(0, "", "the browser refused the request");
    }

    ~Transfer() {
        if (fetch_) {
            emscripten_fetch_t* f = fetch_;
            fetch_ = nullptr;
            emscripten_fetch_close(f);
        }
        --counter_->active;
    }

    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    bool Done() const { return done_; }

    NetworkResponse Response() const {
        NetworkResponse response;
        response.StatusCode = status_;
        response.Body = responseBody_;
        response.Success = status_ > 0 && status_ < 400 && error_.empty();
        if (!response.Success)
            response.ErrorMessage = !error_.empty() ? error_ : "HTTP " + std::to_string(status_);
        return response;
    }

  private:
    static void OnDone(emscripten_fetch_t* fetch) {
        auto* self = static_cast<Transfer*>(fetch->userData);
        if (!self || self->done_) return;
        // The browser has read the whole answer by now; one over the limit is refused all the
        // same, as the desktop's transport refuses it.
        if (fetch->data && fetch->numBytes > 0 &&
            !self->answer_.Append(fetch->data, size_t(fetch->numBytes))) {
            self->Finish(0, "", self->answer_.Refusal());
            return;
        }
        // Status 0: no answer arrived (refused, unreachable, timed out); the largest value marks
        // a fetch aborted by its release.
        bool aborted = fetch->status == (unsigned short)-1;
        long status = aborted ? 0 : long(fetch->status);
        std::string reason = fetch->statusText[0] ? std::string(fetch->statusText) : "";
        std::string error;
        if (status == 0)
            error = reason.empty() ? "the request failed (no answer)" : reason;
        else if (status >= 400)
            error = "HTTP " + std::to_string(status) + (reason.empty() ? "" : " " + reason);
        self->Finish(status, self->answer_.Bytes(), std::move(error));
    }

    void Finish(long status, std::string body, std::string error) {
        done_ = true;
        status_ = status;
        responseBody_ = std::move(body);
        error_ = std::move(error);
        if (status_ == 0 && error_.empty()) error_ = "the request failed (no answer)";
    }

    std::shared_ptr<CurlMulti> counter_;
    emscripten_fetch_t* fetch_ = nullptr;
    std::vector<std::string> headerText_;
    std::vector<const char*> headers_;
    std::string body_;
    AnswerBody answer_;
    std::string responseBody_;
    std::string error_;
    long status_ = 0;
    bool done_ = false;
};

} // namespace

HttpNetworkClient::HttpNetworkClient() : multi_(std::make_shared<CurlMulti>()) {}
HttpNetworkClient::~HttpNetworkClient() = default;

host::Task HttpNetworkClient::Send(NetworkRequest request, NetworkCallback callback) {
    return RunTransfer<Transfer>(multi_, std::move(request), std::move(callback));
}

// The browser's own loop waits for the network between frames.
void HttpNetworkClient::WaitForActivity(int) {}

int HttpNetworkClient::ActiveTransfers() const {
    return multi_->active;
}

} // namespace Bus
