// The answer an endpoint gets from the store on another thread: it is the endpoint's own only
// once the write has committed, the store's data for a read, and the failure's answer when it
// failed, in either order of the store and the endpoint's return.
#include <gtest/gtest.h>

#include <stdexcept>

#include "server/api/StoreAnswer.h"
#include "server/http/PendingAnswer.h"

using tangle::server::HttpResponse;
using tangle::server::StoreAnswer;

TEST(StoreAnswer, IsGivenOnceTheStoreHasSettledWithWhatItSettled) {
    struct Case {
        const char* name;
        bool storeFirst;
        bool fails;
        bool reads;
        const char* body; // part of the answer's body
    };
    const Case cases[] = {
        {"committed before the endpoint returned", true, false, false, "\"saved\""},
        {"failed before", true, true, false, "disk full"},
        {"committed after", false, false, false, "\"saved\""},
        {"failed after", false, true, false, "disk full"},
        {"read before", true, false, true, "\"stored\""},
        {"read after", false, false, true, "\"stored\""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        StoreAnswer answer;
        auto settle = [&] {
            if (test.fails) {
                answer.Settle(std::make_exception_ptr(std::runtime_error("disk full")));
            } else if (test.reads) {
                answer.Settle(nullptr, tangle::server::Json{{"value", "stored"}});
            } else {
                answer.Settle(nullptr);
            }
        };
        auto failed = [](std::exception_ptr e) {
            try {
                std::rethrow_exception(e);
            } catch (const std::exception& error) {
                return HttpResponse{500, error.what(), "text/plain"};
            }
        };
        if (test.storeFirst) settle();
        HttpResponse sent = answer.Answer(tangle::server::Json{{"key", "saved"}}, failed);
        EXPECT_EQ(sent.pending == nullptr, test.storeFirst) << "pending only until settled";
        if (!test.storeFirst) {
            ASSERT_TRUE(sent.pending);
            settle();
            sent = sent.pending->Wait();
        }
        EXPECT_EQ(sent.status, test.fails ? 500 : 200);
        EXPECT_NE(sent.body.find(test.body), std::string::npos) << sent.body;
    }
}
