// An answer body as it arrives in pieces, kept up to its limit: the first piece that would
// pass the limit is refused and the body stays as it was, so a server cannot make the client
// hold more than the limit.
#pragma once

#include <cstddef>
#include <string>

namespace Bus {

class AnswerBody {
  public:
    explicit AnswerBody(size_t limit = 0) : limit_(limit) {}

    void SetLimit(size_t limit) { limit_ = limit; }
    // False (and nothing kept) when the piece would take the body over its limit.
    bool Append(const char* data, size_t length) {
        if (tooLarge_ || length > limit_ - bytes_.size()) {
            tooLarge_ = true;
            return false;
        }
        bytes_.append(data, length);
        return true;
    }

    const std::string& Bytes() const { return bytes_; }
    size_t Limit() const { return limit_; }
    bool TooLarge() const { return tooLarge_; }
    // What the exchange fails with when the body was too large.
    std::string Refusal() const {
        return "Answer refused: larger than " + std::to_string(limit_) + " bytes.";
    }

  private:
    std::string bytes_;
    size_t limit_;
    bool tooLarge_ = false;
};

} // namespace Bus
