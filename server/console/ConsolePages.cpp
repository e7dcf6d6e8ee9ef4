/*
 * Builds the HTML body of each console page from records read out of the store on every call. The
 * page functions filter and count the records, turn them into rows of cells, and hand those to the
 * html helpers for tables and charts. html::Table escapes its headers but not its cells, so text
 * from the store has to pass through Escape, Link or PlayerLink here before it becomes a cell. The
 * pages for one player, order or code return an empty string when the record is not found.
 */
#include "server/console/ConsolePages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "server/console/Html.h"
#include "server/domain/GiftCodes.h"

namespace tangle::server {

namespace {

using html::Escape;

// Lists stop here; the search narrows them.
constexpr size_t kMostRows = 200;
// The overview's charts and tables reach back this many days.
constexpr int64_t kOverviewDays = 30;

// Value and text come in raw: Query percent-encodes the value, Escape then covers the whole
// attribute, and the text is escaped on its own. The parameter name is not encoded, so it has to
// be a plain word. The result is markup; escaping it again would show the tags.
std::string Link(const std::string& path, const std::string& parameter, const std::string& value,
                 const std::string& text) {
    return "<a href=\"" + Escape(path + html::Query({{parameter, value}})) + "\">" + Escape(text) +
           "</a>";
}

std::string PlayerLink(const std::string& playerId) {
    return Link("/player", "id", playerId, playerId);
}

// Stays in whole cents, so nothing is rounded: 1205 gives 12 and 5, and %02 keeps the zero in
// "12.05".
std::string Money(int64_t cents) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld.%02lld", static_cast<long long>(cents / 100),
                  static_cast<long long>(cents % 100));
    return text;
}

// A negative rate stands for no figure and prints as a dash, so callers pass -1 for it; 0 is a
// real rate and prints as "0.00".
std::string Rate(double rate) {
    if (rate < 0) return "-";
    char text[16];
    std::snprintf(text, sizeof text, "%.2f", rate);
    return text;
}

// Here a negative number is an ordinary result, unlike in Rate, and the sign is printed both ways:
// "+0.05" or "-0.12".
std::string Difference(double value) {
    char text[16];
    std::snprintf(text, sizeof text, "%+.2f", value);
    return text;
}

// Follows Rate's rule that negative means no figure, with one decimal: 12.34 gives "12.3".
std::string Figure(double value) {
    if (value < 0) return "-";
    char text[24];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// The lambda takes an unsigned char because tolower is undefined for negative values other than
// EOF, and the bytes of a UTF-8 name are negative where char is signed.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

std::string Notice(const PageContext& context) {
    return context.notice.empty() ? "" : "<p class=\"notice\">" + Escape(context.notice) + "</p>";
}

// Only the title is escaped; the body goes in as finished markup.
std::string Section(const std::string& title, const std::string& body) {
    return "<section><h2>" + Escape(title) + "</h2>" + body + "</section>";
}

std::string Stat(const std::string& label, const std::string& value) {
    return "<div class=\"stat\"><span class=\"value\">" + Escape(value) +
           "</span><span class=\"label\">" + Escape(label) + "</span></div>";
}

// Days from `first` to `last`, with what each series counted on it (0 where nothing).
struct DaySeries {
    // Day numbers counted from the Unix epoch, ascending. values[s][i] is series s on days[i], so
    // each inner list is as long as this one.
    std::vector<int64_t> days;
    std::vector<std::vector<double>> values;
};

// The maps hold only days on which something was counted. Walking each day, both ends included,
// fills the gaps with 0 and gives all series the same days: first 10 and last 12 make three
// entries. Map entries outside the range are left out.
DaySeries Days(int64_t first, int64_t last, const std::vector<std::map<int64_t, double>>& by) {
    DaySeries out;
    out.values.resize(by.size());
    for (int64_t day = first; day <= last; ++day) {
        out.days.push_back(day);
        for (size_t s = 0; s < by.size(); ++s) {
            auto it = by[s].find(day);
            out.values[s].push_back(it == by[s].end() ? 0 : it->second);
        }
    }
    return out;
}

// The chart shows all the days given, the folded table under it at most the newest 14. Labels and
// money need one entry for each series, in the same order, since money[s] is read without a bounds
// check.
std::string DayChartAndTable(const std::string& id, const std::string& title,
                             const DaySeries& series, const std::vector<std::string>& labels,
                             const std::vector<bool>& money) {
    // The chart's data is a list of lists: the x values first, then one list of y values for each
    // series.
    nlohmann::json data = nlohmann::json::array();
    nlohmann::json xs = nlohmann::json::array();
    // A day number becomes the Unix time of its midnight in UTC: 20000 becomes 1728000000.
    for (int64_t day : series.days)
        xs.push_back(day * 86400);
    data.push_back(xs);
    for (const auto& values : series.values)
        data.push_back(values);
    std::vector<std::vector<std::string>> rows;
    // Counts down from the newest day. The test compares i before lowering it, so the body sees
    // size - 1 down to 0 and the unsigned index ends the loop at 0; an empty series gives no rows.
    for (size_t i = series.days.size(); i-- > 0 && rows.size() < 14;) {
        std::vector<std::string> row{html::Day(series.days[i])};
        for (size_t s = 0; s < series.values.size(); ++s) {
            double v = series.values[s][i];
            // A money series holds whole units as doubles, and 12.34 has no exact binary form.
            // Rounding v * 100 gives 1234 cents where a plain cast could drop one. The other
            // series are counts, so their cast loses nothing.
            row.push_back(money[s] ? Money(int64_t(std::llround(v * 100)))
                                   : std::to_string(int64_t(v)));
        }
        rows.push_back(row);
    }
    std::vector<std::string> headers{"Day"};
    headers.insert(headers.end(), labels.begin(), labels.end());
    return Section(title, html::Chart(id, title, data, labels) +
                              "<details><summary>Last 14 days</summary>" +
                              html::Table(headers, rows) + "</details>");
}

} // namespace

// Reads each list once and derives both kinds of figures from it: the totals at the top, which for
// players, purchases, revenue and codes span all records, and the counts by day, of which the
// charts show only the last days.
std::string OverviewPage(const PageContext& c) {
    auto players = c.store.Players();
    auto grants = c.store.Grants();
    auto redemptions = c.store.Redemptions();
    auto active = c.store.ActivePlayersByDay();
    // Dividing by 86400 gives the UTC day number. The + 1 makes the window include today: with
    // today at 20000, first is 19971, which is 30 days.
    int64_t today = c.now / 86400, first = today - kOverviewDays + 1;

    std::map<int64_t, double> activeByDay, purchasesByDay, revenueByDay, redeemedByDay,
        newPlayersByDay;
    for (const auto& d : active)
        activeByDay[d.day] = double(d.count);
    int64_t revenueCents = 0;
    for (const auto& g : grants) {
        // Without a catalogue, or without a price for the product, the grant still counts as a
        // purchase but adds 0 to the revenue. The price is the one the catalogue gives now, looked
        // up by product id.
        int64_t cents = c.products ? c.products->PriceCents(g.productId).value_or(0) : 0;
        // The total is summed in integer cents and stays exact; only the chart's daily sums are
        // kept as doubles in whole units.
        revenueCents += cents;
        purchasesByDay[g.grantedAt / 86400] += 1;
        revenueByDay[g.grantedAt / 86400] += double(cents) / 100;
    }
    for (const auto& r : redemptions)
        redeemedByDay[r.redeemedAt / 86400] += 1;
    int64_t signedInToday = 0;
    for (const auto& p : players) {
        newPlayersByDay[p.createdAt / 86400] += 1;
        // Each player carries just the latest sign-in, so a player counts once however often they
        // signed in today.
        if (p.lastSignInAt / 86400 == today) ++signedInToday;
    }
    // A day without events has no entry in the map; asking count first reads that as 0 without
    // adding one.
    int64_t activeToday = activeByDay.count(today) ? int64_t(activeByDay[today]) : 0;

    std::string body = "<div class=\"stats\">" + Stat("players", std::to_string(players.size())) +
                       Stat("signed in today", std::to_string(signedInToday)) +
                       Stat("playing today", std::to_string(activeToday)) +
                       Stat("purchases", std::to_string(grants.size())) +
                       Stat("revenue", Money(revenueCents)) +
                       Stat("gift codes redeemed", std::to_string(redemptions.size())) + "</div>";
    // The maps, the labels and the money flags are matched by position, so a new series has to be
    // added at the same place in all three lists.
    body += DayChartAndTable("daily-players", "Daily active players",
                             Days(first, today, {activeByDay, newPlayersByDay}),
                             {"playing", "new players"}, {false, false});
    body += DayChartAndTable("purchases", "Purchases and revenue by day",
                             Days(first, today, {purchasesByDay, revenueByDay}),
                             {"purchases", "revenue"}, {false, true});
    body += DayChartAndTable("redemptions", "Gift-code redemptions by day",
                             Days(first, today, {redeemedByDay}), {"redemptions"}, {false});
    body += "<p class=\"note\">Playing: players who reported a level event that day. Revenue: "
            "the products file's prices of granted purchases.</p>";
    return body;
}

// Finds the query anywhere in the id or the display name, ignoring case; an empty query lists all
// players. The unchanged query goes back into the search box.
std::string PlayersPage(const PageContext& c, const HttpRequest& request) {
    std::string query = request.Query("q");
    std::string wanted = Lower(query);
    std::vector<std::vector<std::string>> rows;
    size_t matched = 0;
    for (const auto& p : c.store.Players()) {
        if (!wanted.empty() && Lower(p.id).find(wanted) == std::string::npos &&
            Lower(p.displayName).find(wanted) == std::string::npos) {
            continue;
        }
        // Past the cap the loop goes on counting without building rows, so the note can say how
        // many are left: 230 matches show 200 rows and "30 more".
        if (++matched > kMostRows) continue;
        rows.push_back({PlayerLink(p.id), Escape(p.displayName),
                        p.acceptedTerms ? "accepted" : "not yet", html::Time(p.createdAt),
                        html::Time(p.lastSignInAt)});
    }
    std::string body = "<form method=\"get\" action=\"/players\" class=\"search\">"
                       "<label>Id or name <input name=\"q\" value=\"" +
                       Escape(query) + "\"></label> <button type=\"submit\">Search</button></form>";
    body += html::Table({"Player", "Name", "Terms", "Created", "Last sign-in"}, rows);
    if (matched > kMostRows) {
        body += "<p class=\"note\">" + std::to_string(matched - kMostRows) +
                " more: narrow the search.</p>";
    }
    return body;
}

// Gathers all the store has under one player id. The id has to match exactly here, unlike in the
// search, and each section filters a list by that same id.
std::string PlayerPage(const PageContext& c, const std::string& playerId) {
    std::optional<PlayerRecord> player;
    for (const auto& p : c.store.Players())
        if (p.id == playerId) player = p;
    if (!player) return "";
    std::string body =
        "<dl class=\"record\"><dt>Id</dt><dd>" + Escape(player->id) +
        "</dd><dt>Name</dt><dd class=\"player-name\">" + Escape(player->displayName) +
        "</dd><dt>Subject</dt><dd>" + Escape(player->subject) + "</dd><dt>Terms</dt><dd>" +
        (player->acceptedTerms ? "accepted" : "not yet") + "</dd><dt>Created</dt><dd>" +
        html::Time(player->createdAt) + "</dd><dt>Last sign-in</dt><dd>" +
        html::Time(player->lastSignInAt) + "</dd></dl>";

    std::vector<std::vector<std::string>> saves;
    for (const auto& entry : c.store.PlayerGameData(playerId)) {
        // With exceptions turned off, text that is not JSON parses to a discarded value. That is
        // no object, so its figures show as dashes and the rest of the page still appears.
        auto snapshot = nlohmann::json::parse(entry.data.value, nullptr, false);
        // Gives a dash unless the key is there and holds a number. The tests run left to right, so
        // the key is read only after it is known to exist. A dumped number holds no markup
        // characters and needs no escaping.
        auto number = [&](const char* key) {
            return snapshot.is_object() && snapshot.contains(key) && snapshot[key].is_number()
                       ? snapshot[key].dump()
                       : std::string("-");
        };
        saves.push_back({Escape(entry.key), number("level"), number("coins_amount"),
                         number("item_shuffle_count"), number("item_force_collect_count"),
                         html::Time(entry.data.updatedAt)});
    }
    body += Section("Progress (cloud saves)",
                    html::Table({"Key", "Level", "Coins", "Shuffle", "Collect", "Saved"}, saves));

    std::vector<std::vector<std::string>> orders;
    for (const auto& o : c.store.Orders()) {
        if (o.playerId != playerId) continue;
        orders.push_back({Link("/order", "no", o.orderNo, o.orderNo), Escape(o.productId),
                          Escape(o.status), html::Time(o.createdAt)});
    }
    body += Section("Orders", html::Table({"Order", "Product", "State", "Created"}, orders));

    std::vector<std::vector<std::string>> redeemed;
    for (const auto& r : c.store.Redemptions()) {
        if (r.playerId != playerId) continue;
        redeemed.push_back({Link("/code", "code", r.code, r.code), html::Time(r.redeemedAt)});
    }
    body += Section("Gift codes redeemed", html::Table({"Code", "Redeemed"}, redeemed));

    std::vector<std::vector<std::string>> flagged;
    for (const auto& f : c.store.Flagged()) {
        if (f.playerId != playerId) continue;
        flagged.push_back(
            {html::Time(f.at), Escape(f.code), std::to_string(f.repeats), Escape(f.summary)});
    }
    body += Section(
        "Flagged snapshots (refused as impossible)",
        html::Table({"When", "Refusal", "Repeats within the hour", "What was wrong"}, flagged));
    return body;
}

// Both filters come from the query string; an empty one lets every order through, and when both
// are set an order has to meet both.
std::string OrdersPage(const PageContext& c, const HttpRequest& request) {
    std::string state = request.Query("state"), product = request.Query("product");
    auto orders = c.store.Orders();
    // Collected from all orders before filtering, so choosing one product does not remove the
    // others from the list. The set keeps each id once, sorted.
    std::set<std::string> products;
    for (const auto& o : orders)
        products.insert(o.productId);
    std::string body = "<form method=\"get\" action=\"/orders\" class=\"search\"><label>State "
                       "<select name=\"state\"><option value=\"\">any</option>";
    // These options have no value attribute, so the browser submits their text. The words must
    // therefore equal the stored status exactly.
    for (const char* s : {"created", "pending", "paid"}) {
        body += std::string("<option") + (state == s ? " selected" : "") + ">" + s + "</option>";
    }
    body += "</select></label> <label>Product <select name=\"product\"><option "
            "value=\"\">any</option>";
    for (const auto& p : products) {
        body += "<option" + std::string(product == p ? " selected" : "") + ">" + Escape(p) +
                "</option>";
    }
    body += "</select></label> <button type=\"submit\">Filter</button></form>";
    std::vector<std::vector<std::string>> rows;
    size_t matched = 0;
    // Walks the list from its end, so the cap cuts off its beginning. The note below calls those
    // orders older, which relies on the store listing the oldest first.
    for (auto it = orders.rbegin(); it != orders.rend(); ++it) {
        const auto& o = *it;
        if ((!state.empty() && o.status != state) || (!product.empty() && o.productId != product))
            continue;
        if (++matched > kMostRows) continue;
        rows.push_back({Link("/order", "no", o.orderNo, o.orderNo), PlayerLink(o.playerId),
                        Escape(o.productId), Escape(o.status), html::Time(o.createdAt),
                        html::Time(o.updatedAt)});
    }
    body += html::Table({"Order", "Player", "Product", "State", "Created", "Changed"}, rows);
    if (matched > kMostRows) {
        body += "<p class=\"note\">" + std::to_string(matched - kMostRows) +
                " older ones: narrow the filter.</p>";
    }
    return body;
}

std::string OrderPage(const PageContext& c, const std::string& orderNo) {
    auto order = c.store.FindOrder(orderNo);
    if (!order) return "";
    auto grant = c.store.FindGrantByOrder(orderNo);
    std::string body = "<dl class=\"record\"><dt>Order</dt><dd>" + Escape(order->orderNo) +
                       "</dd><dt>Player</dt><dd>" + PlayerLink(order->playerId) +
                       "</dd><dt>Product</dt><dd>" + Escape(order->productId) +
                       "</dd><dt>State</dt><dd>" + Escape(order->status) + "</dd></dl>";
    // The history is put together from the order and its grant as they stand now, not from a log
    // of events. The pending line appears only while the order is still pending, so a paid order
    // no longer shows it.
    std::vector<std::vector<std::string>> history;
    history.push_back(
        {html::Time(order->createdAt), order->recovered ? "made by a recover request" : "created"});
    if (order->status == "pending") {
        history.push_back({html::Time(order->updatedAt),
                           "pending at the store (" + Escape(order->storeOrderId) + ")"});
    }
    // The grant decides whether this line appears, not the order's status, and its time is the
    // moment of granting.
    if (grant) {
        // Purchase tokens are credentials of a kind: only their start is shown.
        std::string token = grant->purchaseToken.substr(0, 16) + "...";
        history.push_back({html::Time(grant->grantedAt),
                           "paid (" + Escape(order->storeOrderId) + "), granted with token " +
                               Escape(token) + ", bonus " + Escape(grant->rewardJson)});
    }
    body += Section("History", html::Table({"When", "What"}, history));
    return body;
}

std::string CodesPage(const PageContext& c) {
    std::map<std::string, int64_t> lastUse;
    // A missing entry starts at 0, so the first redemption sets it and later ones only raise it. A
    // code never redeemed stays at 0, which html::Time prints as a dash.
    for (const auto& r : c.store.Redemptions())
        lastUse[r.code] = std::max(lastUse[r.code], r.redeemedAt);
    std::vector<std::vector<std::string>> rows;
    auto codes = c.store.Codes();
    for (auto it = codes.rbegin(); it != codes.rend(); ++it) {
        const auto& code = *it;
        // An expiry of 0 means the code does not run out. The end itself is excluded: a code with
        // expiresAt equal to now has ended.
        bool ended = code.expiresAt > 0 && code.expiresAt <= c.now;
        // Each code still running gets a form of its own, carrying the session's form token and
        // the code in hidden fields. It works inside a table cell because cells are not escaped.
        std::string disable =
            ended ? "ended"
                  : "<form method=\"post\" action=\"/codes/disable\" class=\"inline\">" +
                        html::CsrfField(c.csrfToken) +
                        "<input type=\"hidden\" name=\"code\" "
                        "value=\"" +
                        Escape(code.code) + "\"><button type=\"submit\">Disable</button></form>";
        // A maxUses of 0 means no limit, so three uses read "3 / ∞", or "3 / 10" with a limit of
        // ten.
        rows.push_back({Link("/code", "code", code.code, code.code), Escape(code.rewardJson),
                        std::to_string(code.uses) + " / " +
                            (code.maxUses ? std::to_string(code.maxUses) : "∞"),
                        html::Time(code.expiresAt), html::Time(lastUse[code.code]), disable});
    }
    std::string body = Notice(c);
    // The browser alone applies required and maxlength, so whatever handles the post cannot count
    // on them. The token field has to stay inside this form to be sent with it.
    body += Section(
        "New code",
        "<form method=\"post\" action=\"/codes\" class=\"new-code\">" +
            html::CsrfField(c.csrfToken) +
            "<label>Code <input name=\"code\" required maxlength=\"64\"></label>"
            "<label>Reward <input name=\"reward\" required "
            "placeholder='{\"coins\":500,\"shuffle\":2}'></label>"
            "<label>Max uses <input name=\"max_uses\" inputmode=\"numeric\" "
            "placeholder=\"unlimited\"></label>"
            "<label>Expires <input name=\"expires\" placeholder=\"2027-01-31 (UTC)\"></label>"
            "<button type=\"submit\">Add code</button></form>"
            "<p class=\"note\">The reward is checked as the game reads it: coins, shuffle or "
            "force_collect, within the game's limits.</p>");
    body +=
        Section("Codes", html::Table({"Code", "Reward", "Uses", "Expires", "Last used", ""}, rows));
    return body;
}

// The wanted code is normalized before the search but the stored ones are compared as they are, so
// this depends on codes being stored in normalized form.
std::string CodePage(const PageContext& c, const std::string& wanted) {
    std::string normalized = NormalizeGiftCode(wanted);
    std::optional<CodeRecord> code;
    for (const auto& k : c.store.Codes())
        if (k.code == normalized) code = k;
    if (!code) return "";
    std::string body = "<dl class=\"record\"><dt>Code</dt><dd>" + Escape(code->code) +
                       "</dd><dt>Reward</dt><dd>" + Escape(code->rewardJson) +
                       "</dd><dt>Uses</dt><dd>" + std::to_string(code->uses) +
                       (code->maxUses ? " of " + std::to_string(code->maxUses) : "") +
                       "</dd><dt>Created</dt><dd>" + html::Time(code->createdAt) +
                       "</dd><dt>Expires</dt><dd>" + html::Time(code->expiresAt) + "</dd></dl>";
    std::vector<std::vector<std::string>> uses;
    for (const auto& r : c.store.Redemptions())
        if (r.code == code->code)
            uses.push_back({PlayerLink(r.playerId), html::Time(r.redeemedAt)});
    body += Section("Uses", html::Table({"Player", "Redeemed"}, uses));
    return body;
}

// Joins the designed difficulty table with what players did, level by level. Levels count from 0
// in the data and from 1 on the page.
std::string LevelsPage(const PageContext& c) {
    auto funnel = BuildLevelFunnel(c.store.LevelEventGroups());
    std::map<int64_t, LevelFunnelRow> real;
    for (const auto& row : funnel)
        real[row.level] = row;
    // These four lists grow together, one entry for each level, because the chart matches them by
    // position.
    nlohmann::json xs = nlohmann::json::array(), targets = nlohmann::json::array(),
                   model = nlohmann::json::array(), players = nlohmann::json::array();
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> classes;
    int standingOut = 0;
    // Every level of the set, and any level with events the table does not know.
    std::set<int64_t> levels;
    for (const auto& d : c.design.rows)
        levels.insert(d.level);
    for (const auto& [level, row] : real)
        levels.insert(level);
    for (int64_t level : levels) {
        // The level number is used as an index, so row i of the design table has to describe level
        // i. A level past the table's end gets no design figures.
        const LevelDesignRow* d =
            level < int64_t(c.design.rows.size()) ? &c.design.rows[size_t(level)] : nullptr;
        auto it = real.find(level);
        const LevelFunnelRow* r = it == real.end() ? nullptr : &it->second;
        // The -1 marks a level without events. The tests for winRate >= 0 below also leave out a
        // funnel row whose own rate is negative.
        double winRate = r ? r->winRate : -1;
        // A level stands out only when it has both a design row and a real rate. The distance
        // counts both ways, so too easy and too hard are marked alike, and a difference equal to
        // the tolerance is not.
        bool off = d && winRate >= 0 && std::fabs(winRate - d->target) > LevelDesign::kTolerance;
        standingOut += off;
        xs.push_back(level + 1);
        // An empty json value is null, which keeps the lists equally long and leaves a gap in the
        // curve instead of a false 0.
        targets.push_back(d ? nlohmann::json(d->target) : nlohmann::json());
        model.push_back(d ? nlohmann::json(d->modelWinRate) : nlohmann::json());
        players.push_back(winRate >= 0 ? nlohmann::json(winRate) : nlohmann::json());
        if (!r && !off) continue; // the table lists the levels people played
        rows.push_back({std::to_string(level + 1), std::to_string(r ? r->starts : 0), Rate(winRate),
                        d ? Rate(d->target) : "-", d ? Rate(d->modelWinRate) : "-",
                        d && winRate >= 0 ? Difference(winRate - d->target) : "-",
                        Figure(r ? r->medianSeconds : -1), Figure(r ? r->medianMoves : -1),
                        std::to_string(r ? r->quits : 0)});
        // Added after the skip above, in step with rows, because html::Table pairs classes with
        // rows by index.
        classes.push_back(off ? "off-design" : "");
    }
    std::string body = "<p>" + std::to_string(funnel.size()) + " of " +
                       std::to_string(c.design.rows.size()) + " levels have been played; <strong>" +
                       std::to_string(standingOut) +
                       "</strong> differ from the designed win rate by more than " +
                       Rate(LevelDesign::kTolerance) + " (marked).</p>";
    // After the x values, the lists must stand in the order of the labels.
    body += html::Chart("level-curves", "Win rate by level",
                        nlohmann::json::array({xs, targets, model, players}),
                        {"designed target", "person model", "real players"});
    body += html::Table({"Level", "Starts", "Real win rate", "Target", "Person model",
                         "Real − target", "Median seconds", "Median moves", "Quits"},
                        rows, classes);
    body += "<p class=\"note\">Real win rate: wins over the attempts that were won or failed. "
            "Target and person model: the level set's difficulty table.</p>";
    return body;
}

// Goes through the records from the end of the list, so "newest first" relies on the store
// returning them oldest first.
std::string AuditPage(const PageContext& c) {
    auto records = c.store.AuditRecords();
    std::vector<std::vector<std::string>> rows;
    // The row limit ends the walk itself; no count of the remaining records is shown, so there is
    // no need to go on as the player and order lists do.
    for (auto it = records.rbegin(); it != records.rend() && rows.size() < 1000; ++it) {
        rows.push_back(
            {html::Time(it->at), Escape(it->operatorName), Escape(it->action), Escape(it->detail)});
    }
    return "<p class=\"note\">Newest first; the trail is kept as written and cannot be changed "
           "here. <code>tangle-server audit list</code> prints all of it.</p>" +
           html::Table({"When", "Operator", "Action", "Detail"}, rows);
}

} // namespace tangle::server
