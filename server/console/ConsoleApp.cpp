/*
 * Turns each HTTP request into a finished answer, with pages rendered from the store. Handle sorts
 * the requests: static files, the icon and the sign-in page need no session, and the rest goes on
 * only when the cookie leads to one. Two form tokens are in play: one held in a cookie guards the
 * sign-in form, and the session's own guards the forms after it. SignedIn picks the pages to read,
 * and Post makes the changes, records them for the audit and redirects. Security headers are added
 * last, to whatever answer came out.
 */
#include "server/console/ConsoleApp.h"

#include <wire/Crypto.h>

#include "server/console/ConsoleForms.h"
#include "server/console/ConsolePages.h"
#include "server/console/Html.h"
#include "server/console/PasswordHash.h"
#include "server/domain/GiftCodes.h"
#include "server/domain/IsoTime.h"
#include "server/http/ServerLog.h"

namespace tangle::server {

namespace {

constexpr const char* kSessionCookie = "tangle_console";
// Needed because there is no session yet whose token could guard the sign-in form.
constexpr const char* kFormCookie = "tangle_console_form"; // the sign-in form's token

// What every console answer carries: no caching of operator data, no framing, no sniffing,
// no script but the console's own files.
void Harden(HttpResponse& answer) {
    answer.headers.push_back({"Cache-Control", "no-store"});
    answer.headers.push_back({"X-Content-Type-Options", "nosniff"});
    answer.headers.push_back({"X-Frame-Options", "DENY"});
    answer.headers.push_back({"Referrer-Policy", "no-referrer"});
    // The policy starts from nothing allowed and opens single sources. Inline scripts and styles
    // stay blocked, so a page that needs either must put it in a static file.
    answer.headers.push_back({"Content-Security-Policy",
                              "default-src 'none'; script-src 'self'; style-src 'self'; "
                              "img-src 'self' data:; form-action 'self'; "
                              "frame-ancestors 'none'; base-uri 'none'"});
}

HttpResponse Html(int status, std::string body) {
    HttpResponse answer{status, std::move(body), "text/html; charset=utf-8"};
    return answer;
}

HttpResponse Redirect(const std::string& to) {
    // A 303 makes the browser fetch the target with GET, so reloading the page after a form does
    // not send the form again.
    HttpResponse answer{303, "", "text/plain"};
    answer.headers.push_back({"Location", to});
    return answer;
}

HttpResponse Forbidden() {
    return Html(403, html::Page("Refused", "", "",
                                "<p>This form did not come from a console page of this "
                                "session (its form token is missing or wrong). Reload the "
                                "page and try again.</p>"));
}

HttpResponse NotFound(const std::string& what) {
    return Html(404, html::Page("Not found", "", "", "<p>" + html::Escape(what) + "</p>"));
}

} // namespace

// The clock is copied, not moved, because both this class and its sessions keep one. The dummy
// hash is made from a random password at each start, with the same function as real hashes, so
// that checking it costs the same work.
ConsoleApp::ConsoleApp(Store& store, const ProductCatalog* products, LevelDesign design,
                       std::function<int64_t()> clock, ConsoleConfig config)
    : store_(store), products_(products), design_(std::move(design)), clock_(clock),
      config_(std::move(config)), sessions_(clock),
      dummyHash_(HashPassword(Bus::Crypto::RandomHex(16))) {}

// A maxAge of 0 makes the browser drop the cookie, which is how sign-in and sign-out clear theirs.
// The value goes in unescaped, so it must not hold a semicolon.
std::string ConsoleApp::Cookie(const std::string& name, const std::string& value,
                               int64_t maxAge) const {
    return name + "=" + value + "; Path=/; Max-Age=" + std::to_string(maxAge) +
           "; HttpOnly; SameSite=Strict" + (config_.secureCookies ? "; Secure" : "");
}

void ConsoleApp::Audit(const std::string& operatorName, const std::string& action,
                       const std::string& detail) {
    store_.AddAudit(AuditRecord{clock_(), operatorName, action, detail});
}

HttpResponse ConsoleApp::Handle(const HttpRequest& request) {
    // The sorting runs in a lambda so that each of its early returns still passes through Harden
    // below.
    HttpResponse answer = [&] {
        // Looked up before the session, because the sign-in page needs its style sheet too.
        for (const auto& file : config_.files) {
            if (request.path == file.path && request.method == "GET") {
                return HttpResponse{200, file.body, file.contentType};
            }
        }
        if (request.path == "/favicon.ico") return HttpResponse{204, "", "text/plain"};
        if (request.path == "/sign-in") {
            if (request.method == "POST") return SignIn(request);
            return SignInForm(request, "");
        }
        std::string token = CookieValue(request.Header("Cookie"), kSessionCookie);
        auto session = token.empty() ? std::nullopt : sessions_.Find(token);
        if (!session) {
            // A form without a live session has no token to be compared with, so it is refused; a
            // page request is sent to sign in instead.
            if (request.method == "POST") return Forbidden();
            return Redirect("/sign-in");
        }
        return SignedIn(request, *session, token);
    }();
    Harden(answer);
    return answer;
}

HttpResponse ConsoleApp::SignInForm(const HttpRequest& request, const std::string& message,
                                    int status) {
    // A sign-in page opened in another tab (or the browser's own requests sent here) keeps
    // the token the first one was given, so that its form still matches.
    std::string formToken = CookieValue(request.Header("Cookie"), kFormCookie);
    // Reuses a cookie only at 32 characters, the length of 24 bytes in URL-safe base64 (24 / 3 *
    // 4). A missing or misshapen one is replaced.
    if (formToken.size() != 32) formToken = Bus::Crypto::RandomUrlSafe(24);
    std::string body =
        (message.empty() ? "" : "<p class=\"notice\">" + html::Escape(message) + "</p>") +
        "<form method=\"post\" action=\"/sign-in\" class=\"sign-in\">" +
        html::CsrfField(formToken) +
        "<label>Operator <input name=\"name\" autocomplete=\"username\" required></label>"
        "<label>Password <input name=\"password\" type=\"password\" "
        "autocomplete=\"current-password\" required></label>"
        "<button type=\"submit\">Sign in</button></form>";
    HttpResponse answer = Html(status, html::Page("Sign in", "", "", body));
    // Sent with each showing of the form, also after a failed try, so the hour starts anew.
    answer.headers.push_back({"Set-Cookie", Cookie(kFormCookie, formToken, 3600)});
    return answer;
}

HttpResponse ConsoleApp::SignIn(const HttpRequest& request) {
    auto form = ParseForm(request.body);
    std::string expected = CookieValue(request.Header("Cookie"), kFormCookie);
    // The check for empty comes first: with neither cookie nor field, two empty strings would
    // compare as equal and the form would pass.
    if (expected.empty() || !Bus::Crypto::ConstantTimeEquals(form["csrf"], expected)) {
        return Forbidden();
    }
    // The reference stays valid although form["password"] may insert a missing key below, since a
    // std::map does not move its entries.
    const std::string& name = form["name"];
    // Bounds the name before it reaches the lock-out, the audit record or the store.
    if (name.empty() || name.size() > 64)
        return SignInForm(request, "Give your operator name.", 400);
    // Zero means not locked. While a lock lasts the password is not looked at, so even the right
    // one is refused.
    if (int64_t until = sessions_.LockedUntil(name)) {
        Audit(name, "sign_in_refused", "locked until " + IsoTime(until));
        return SignInForm(
            request,
            "Too many wrong passwords: this operator is locked until " + IsoTime(until) + ".", 429);
    }
    auto account = store_.FindOperator(name);
    // An unknown name costs the same hash as a known one and counts towards its lock.
    bool matches = PasswordMatches(form["password"], account ? account->passwordHash : dummyHash_);
    // Both tests are needed: a match against the dummy hash must not sign anyone in. Either
    // failure gets the same message, which does not tell whether the name exists.
    if (!account || !matches) {
        bool locked = sessions_.Failed(name);
        Audit(name, "sign_in_failed",
              locked ? "wrong password; locked for 15 minutes"
                     : "wrong password or unknown operator");
        // The log line leaves out the name that was typed; the audit record above keeps it.
        LogLine("console: sign-in failed for an operator" +
                std::string(locked ? "; the name is locked for 15 minutes" : ""));
        return SignInForm(request, "Wrong operator name or password.", 401);
    }
    sessions_.Succeeded(name);
    std::string token = sessions_.Open(name);
    Audit(name, "sign_in", "");
    HttpResponse answer = Redirect("/");
    answer.headers.push_back(
        {"Set-Cookie", Cookie(kSessionCookie, token, ConsoleSessions::kIdleSeconds)});
    // The sign-in form's token has done its work; from here on the forms carry the session's
    // token.
    answer.headers.push_back({"Set-Cookie", Cookie(kFormCookie, "", 0)});
    return answer;
}

HttpResponse ConsoleApp::SignedIn(const HttpRequest& request, const ConsoleSession& session,
                                  const std::string& sessionToken) {
    if (request.method == "POST") {
        auto form = ParseForm(request.body);
        // The one token check for all signed-in forms. It stands before Post, so a new form added
        // there is covered without a check of its own.
        if (!Bus::Crypto::ConstantTimeEquals(form["csrf"], session.csrfToken)) return Forbidden();
        return Post(request, session, sessionToken, form);
    }
    if (request.method != "GET") return Html(405, html::Page("Not allowed", "", "", ""));
    // The last field is the notice, empty except on the gift codes page, which sets it before
    // rendering.
    PageContext context{store_, products_, design_, clock_(), session.csrfToken, ""};
    // A page's body is "" when what it shows does not exist.
    auto page = [&](const std::string& title, const std::string& body) {
        if (body.empty()) return NotFound("There is no such " + title + ".");
        return Html(200, html::Page(title, session.operatorName, session.csrfToken, body));
    };
    // Like page, for one record: the name goes into both the title and the not-found text, so
    // "gift code" and "AB12" give "Gift code AB12".
    auto named = [&](const std::string& what, const std::string& name, const std::string& body) {
        if (body.empty()) return NotFound("There is no " + what + " " + name + ".");
        std::string title = what + " " + name;
        // The cast matters: std::toupper is undefined for negative values, which a plain char can
        // hold.
        title[0] = char(std::toupper(static_cast<unsigned char>(title[0])));
        return Html(200, html::Page(title, session.operatorName, session.csrfToken, body));
    };
    const std::string& path = request.path;
    if (path == "/") return page("Overview", OverviewPage(context));
    if (path == "/players") return page("Players", PlayersPage(context, request));
    if (path == "/player") {
        std::string id = request.Query("id");
        return named("player", id, PlayerPage(context, id));
    }
    if (path == "/orders") return page("Orders", OrdersPage(context, request));
    if (path == "/order") {
        std::string no = request.Query("no");
        return named("order", no, OrderPage(context, no));
    }
    if (path == "/codes") {
        context.notice = request.Query("done");
        return page("Gift codes", CodesPage(context));
    }
    if (path == "/code") {
        // Normalized as in the disabling form, so both look a code up in the same spelling.
        std::string code = NormalizeGiftCode(request.Query("code"));
        return named("gift code", code, CodePage(context, code));
    }
    if (path == "/levels") return page("Levels", LevelsPage(context));
    if (path == "/audit") return page("Audit", AuditPage(context));
    return NotFound("The console has no page " + path + ".");
}

// Expects the form token to have been checked by SignedIn. A change is written to the store first
// and audited after it succeeded, so a refused form leaves no audit record.
HttpResponse ConsoleApp::Post(const HttpRequest& request, const ConsoleSession& session,
                              const std::string& sessionToken,
                              const std::map<std::string, std::string>& form) {
    // A missing field reads as empty, the same as one left blank. The map is const, so operator[]
    // is not available here.
    auto field = [&](const char* name) {
        auto it = form.find(name);
        return it == form.end() ? std::string() : it->second;
    };
    const std::string& who = session.operatorName;
    if (request.path == "/sign-out") {
        // Closes the session on the server as well as dropping the cookie, so a kept copy of the
        // token does not depend on the browser forgetting it.
        sessions_.Close(sessionToken);
        Audit(who, "sign_out", "");
        HttpResponse answer = Redirect("/sign-in");
        answer.headers.push_back({"Set-Cookie", Cookie(kSessionCookie, "", 0)});
        return answer;
    }
    if (request.path == "/codes") {
        GiftCodeRequest wanted{field("code"), field("reward"), field("max_uses"), field("expires")};
        GiftCodeRefusal refusal;
        auto code = NewGiftCode(wanted, clock_(), &refusal);
        std::string problem;
        if (!code) {
            // Indexed by refusal.field, so the order has to match the numbering NewGiftCode uses;
            // a new field there needs a name here.
            const char* names[] = {"The code", "The reward", "Max uses", "The expiry"};
            problem = std::string(names[refusal.field]) + " " + refusal.message + ".";
        } else if (!store_.AddCode(*code)) {
            problem = "Code " + code->code + " exists already.";
        }
        if (!problem.empty()) {
            // A refusal is rendered directly, with the problem as the notice, instead of
            // redirecting: nothing was changed, so sending the form again does no harm.
            PageContext context{store_, products_, design_, clock_(), session.csrfToken, problem};
            return Html(400, html::Page("Gift codes", who, session.csrfToken, CodesPage(context)));
        }
        Audit(who, "code_created",
              code->code + " reward " + code->rewardJson +
                  (code->maxUses ? " max uses " + std::to_string(code->maxUses) : "") +
                  (code->expiresAt ? " expires " + IsoTime(code->expiresAt) : ""));
        // The notice travels in the query, where the GET of /codes reads it back as "done".
        return Redirect("/codes" + html::Query({{"done", "Added " + code->code + "."}}));
    }
    if (request.path == "/codes/disable") {
        std::string code = NormalizeGiftCode(field("code"));
        // False from the store ends here as a 404, before the audit record.
        if (!store_.DisableCode(code, clock_())) return NotFound("There is no such code.");
        Audit(who, "code_disabled", code);
        return Redirect("/codes" + html::Query({{"done", "Disabled " + code + "."}}));
    }
    return NotFound("The console has no form " + request.path + ".");
}

} // namespace tangle::server
