#include "Settings.h"

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace tangle::server {

using nlohmann::json;

int64_t Settings::Now() const {
    if (clock) return clock();
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

std::filesystem::path DefaultAssetDir() {
#ifdef TANGLE_SERVER_ASSET_DIR
    return TANGLE_SERVER_ASSET_DIR;
#else
    return "assets/server";
#endif
}

std::string Settings::Problem() const {
    if (appId.empty()) return "setting \"app_id\" is missing";
    if (appSecret.empty()) return "setting \"app_secret\" is missing";
    if (identityKey.empty()) return "setting \"identity_key\" is missing";
    if (storeKey.empty()) return "setting \"store_key\" is missing";
    if (webClientId.empty()) return "setting \"web_client_id\" is missing";
    if (tokenLifetimeSeconds <= 0) return "setting \"token_lifetime_seconds\" must be positive";
    if (timestampWindowSeconds <= 0) return "setting \"timestamp_window_seconds\" must be positive";
    if (threads <= 0) return "setting \"threads\" must be positive";
    return "";
}

static bool ReadString(const json& root, const char* key, bool required, std::string& out,
                       std::string* error) {
    auto it = root.find(key);
    if (it == root.end() || it->is_null()) {
        if (required && error) *error = std::string("setting \"") + key + "\" is missing";
        return !required;
    }
    if (!it->is_string()) {
        if (error) *error = std::string("setting \"") + key + "\" must be a string";
        return false;
    }
    out = it->get<std::string>();
    if (required && out.empty()) {
        if (error) *error = std::string("setting \"") + key + "\" is empty";
        return false;
    }
    return true;
}

static bool ReadInt(const json& root, const char* key, bool required, int64_t& out,
                    std::string* error) {
    auto it = root.find(key);
    if (it == root.end() || it->is_null()) {
        if (required && error) *error = std::string("setting \"") + key + "\" is missing";
        return !required;
    }
    if (!it->is_number_integer()) {
        if (error) *error = std::string("setting \"") + key + "\" must be a whole number";
        return false;
    }
    out = it->get<int64_t>();
    return true;
}

std::optional<Settings> Settings::Parse(const std::string& text, const std::filesystem::path& base,
                                        std::string* error) {
    json root = json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        if (error) *error = "settings are not a JSON object";
        return std::nullopt;
    }
    Settings s;
    std::string products, legal;
    int64_t threads = s.threads;
    if (!ReadString(root, "app_id", true, s.appId, error) ||
        !ReadString(root, "app_secret", true, s.appSecret, error) ||
        !ReadString(root, "identity_key", true, s.identityKey, error) ||
        !ReadString(root, "store_key", true, s.storeKey, error) ||
        !ReadString(root, "web_client_id", true, s.webClientId, error) ||
        !ReadInt(root, "token_lifetime_seconds", true, s.tokenLifetimeSeconds, error) ||
        !ReadInt(root, "timestamp_window_seconds", false, s.timestampWindowSeconds, error) ||
        !ReadString(root, "products_file", false, products, error) ||
        !ReadString(root, "legal_dir", false, legal, error) ||
        !ReadInt(root, "threads", false, threads, error)) {
        return std::nullopt;
    }
    s.threads = static_cast<int>(threads);
    if (!products.empty()) s.productsFile = base / products;
    if (!legal.empty()) s.legalDir = base / legal;
    std::string problem = s.Problem();
    if (!problem.empty()) {
        if (error) *error = problem;
        return std::nullopt;
    }
    return s;
}

std::optional<Settings> Settings::LoadFile(const std::filesystem::path& file, std::string* error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot read settings file " + file.string();
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string problem;
    auto settings = Parse(text.str(), file.parent_path(), &problem);
    if (!settings && error) *error = file.string() + ": " + problem;
    return settings;
}

} // namespace tangle::server
