// Messages to named objects, posted from any thread and delivered on the main thread at the
// start of the next frame, to every component of the object that registered the method.
#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace host {

class ObjectIndex;

class MessageQueue {
  public:
    void Post(const std::string& objectName, const std::string& method,
              const std::string& argument);
    // Delivers what was posted before this call; a miss is logged as a warning.
    void Deliver(const ObjectIndex& index);

  private:
    struct Message {
        std::string object, method, argument;
    };
    std::mutex mutex_;
    std::vector<Message> posted_;
};

} // namespace host
