// A failed SQLite call. what() names the step that failed and carries SQLite's own message
// ("sqlite step: database is locked"); Code() is SQLite's primary result code (SQLITE_BUSY,
// SQLITE_CONSTRAINT …) for callers that handle one failure differently from the rest.
#pragma once

#include <stdexcept>
#include <string>

namespace base::sqlite {

class Error : public std::runtime_error {
  public:
    Error(int code, const std::string& message) : std::runtime_error(message), code_(code & 0xff) {}
    int Code() const { return code_; }

  private:
    int code_;
};

} // namespace base::sqlite
