// The console's requests, from sign-in to each page and form: who is signed in (a session
// cookie), whether a form came from the console's own page (its form token, else 403), the
// lock-out after repeated wrong passwords, and the audit record of every operator action.
// Pages are rendered on the server; the only script draws the charts.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "server/console/ConsoleSessions.h"
#include "server/console/LevelDesign.h"
#include "server/domain/ProductCatalog.h"
#include "server/http/HttpMessage.h"
#include "server/store/Store.h"

namespace tangle::server {

struct ConsoleStatic {
    std::string path;
    std::string contentType;
    std::string body;
};

struct ConsoleConfig {
    // Cookies get Secure: the operator reaches the console through TLS (a proxy in front).
    bool secureCookies = false;
    std::vector<ConsoleStatic> files; // the script, the style sheet, the chart library
};

class ConsoleApp {
  public:
    ConsoleApp(Store& store, const ProductCatalog* products, LevelDesign design,
               std::function<int64_t()> clock, ConsoleConfig config);

    HttpResponse Handle(const HttpRequest& request);

  private:
    HttpResponse SignInForm(const HttpRequest& request, const std::string& message,
                            int status = 200);
    HttpResponse SignIn(const HttpRequest& request);
    HttpResponse SignedIn(const HttpRequest& request, const ConsoleSession& session,
                          const std::string& sessionToken);
    HttpResponse Post(const HttpRequest& request, const ConsoleSession& session,
                      const std::string& sessionToken,
                      const std::map<std::string, std::string>& form);
    void Audit(const std::string& operatorName, const std::string& action,
               const std::string& detail);
    std::string Cookie(const std::string& name, const std::string& value, int64_t maxAge) const;

    Store& store_;
    const ProductCatalog* products_;
    LevelDesign design_;
    std::function<int64_t()> clock_;
    ConsoleConfig config_;
    ConsoleSessions sessions_;
    std::string dummyHash_; // checked for unknown names, so they take as long as known ones
};

} // namespace tangle::server
