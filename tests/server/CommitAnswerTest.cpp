// The answer of a write that commits on another thread: it is the endpoint's own only once the
// write has committed, and the write's error answer when it failed, in either order of the
// commit and the endpoint's return.
#include <gtest/gtest.h>

#include <stdexcept>

#include "server/api/CommitAnswer.h"
#include "server/http/PendingAnswer.h"

using tangle::server::CommitAnswer;
using tangle::server::HttpResponse;

TEST(CommitAnswer, IsTheEndpointsAnswerOnlyOnceTheWriteHasCommitted) {
    struct Case {
        const char* name;
        bool commitFirst;
        bool fails;
    };
    const Case cases[] = {
        {"committed before the endpoint returned", true, false},
        {"failed before the endpoint returned", true, true},
        {"committed after", false, false},
        {"failed after", false, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        CommitAnswer answer;
        auto failure =
            test.fails ? std::make_exception_ptr(std::runtime_error("disk full")) : nullptr;
        auto failed = [](std::exception_ptr e) {
            try {
                std::rethrow_exception(e);
            } catch (const std::exception& error) {
                return HttpResponse{500, error.what(), "text/plain"};
            }
        };
        if (test.commitFirst) answer.Committed(failure);
        HttpResponse sent = answer.Answer(HttpResponse{200, "saved", "text/plain"}, failed);
        EXPECT_EQ(sent.pending == nullptr, test.commitFirst) << "pending only while uncommitted";
        if (!test.commitFirst) {
            ASSERT_TRUE(sent.pending);
            answer.Committed(failure);
            sent = sent.pending->Wait();
        }
        EXPECT_EQ(sent.status, test.fails ? 500 : 200);
        EXPECT_EQ(sent.body, test.fails ? "disk full" : "saved");
    }
}
