// A transaction for one scope: Commit makes its writes permanent; leaving the scope any other
// way (an early return, an exception, a failed Commit) rolls them back.
#pragma once

#include "base/sqlite/Connection.h"

namespace base::sqlite {

class Transaction {
  public:
    enum Mode {
        Deferred,  // locks are taken by the first read and the first write
        Immediate, // the write lock is taken at the start, so writers queue there (busy
                   // timeout) instead of failing when a read turns into a write
        Exclusive, // readers outside WAL mode are shut out as well
    };
    explicit Transaction(Connection& connection, Mode mode = Deferred);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void Commit();

  private:
    Connection& connection_;
    bool open_ = true;
};

} // namespace base::sqlite
