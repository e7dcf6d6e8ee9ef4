/*
 * Checks the state the client keeps on the device: packaged and run-time settings, the signed-in
 * session, the accepted legal policy set and small JSON records in preferences. Load and Save
 * calls take no engine argument, so tests that touch stored state create a host::Engine first and
 * work through its preferences, device and secure storage. Settings are layered, with later
 * sources overriding earlier ones, while the session passes its token through secure storage
 * before it reaches the preferences. Broken stored data must lead to defaults or empty records,
 * and the tests also fix which cases may write to the log.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "../host/TempDir.h"
#include "bus/config/GoogleSdkLocalConfig.h"
#include "bus/config/JwtSession.h"
#include "bus/config/LoginLegalConsentStore.h"
#include "bus/config/PrefsJsonStore.h"
#include "host/Log.h"
#include "host/device/Device.h"
#include "host/engine/Engine.h"
#include "host/store/Prefs.h"
#include "host/store/SecureStorage.h"
#include "wire/RechargeRecords.h"

using namespace Bus;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

namespace {

// An engine whose asset root is a fresh folder, with TANGLE_APP_SECRET unset.
struct ConfigWorld {
    // Declared before the engine and therefore destroyed after it, so the asset root's owner
    // outlives the engine that uses it.
    TempDir dir;
    host::Engine engine;
    host::LogCapture log;
    ConfigWorld() {
        engine.SetAssetRoot(dir.path());
        // The variable overrides the secret from files, so a value left in the shell that runs the
        // tests would change the results.
        unsetenv(GoogleSdkLocalConfig::AppSecretVariable);
    }
    // The environment belongs to the whole process: without this, a secret set by one test would
    // reach the next.
    ~ConfigWorld() { unsetenv(GoogleSdkLocalConfig::AppSecretVariable); }
    void Package(const std::string& text) {
        WriteBytes(dir / "Config/GoogleSdkLocalConfig.json", text);
    }
};

void ExpectDefaults(const GoogleSdkLocalConfig& c) {
    // Comparing the written JSON covers the whole field list at once and needs no equality
    // operator, so a field added to the record is checked here too.
    EXPECT_EQ(WriteJson(c), WriteJson(GoogleSdkLocalConfig{}));
    EXPECT_FALSE(c.HasGameServerConfig());
    EXPECT_FALSE(c.HasGoogleClientConfig());
}

} // namespace

// Fixes the key names, their order and their defaults as one text. A changed default must be
// changed here as well.
TEST(GoogleSdkLocalConfig, DefaultsMatchTheFieldTable) {
    GoogleSdkLocalConfig c;
    EXPECT_EQ(
        WriteJson(c),
        R"({"gameServerBaseUrl":"","appId":"","appSecret":"","timeoutSeconds":30,)"
        R"("cloudSaveDataKey":"player_data","googleProjectId":"","googleWebClientId":"",)"
        R"("googleAndroidClientId":"","uploadKeySha1":"","appSigningSha1":"",)"
        R"("editorUseLegacyPurchase":false,"editorFakeIdToken":"",)"
        R"("editorFakeDisplayName":"Editor Player","allowLoginWhenNoLegalDocument":true,)"
        R"("requireAgreementCheckbox":true,)"
        R"("googleCredentialBridgeClassName":"com.template.googleauth.GoogleCredentialBridge"})");
}

TEST(GoogleSdkLocalConfig, MissingEmptyOrNullTextGivesDefaultsSilently) {
    ConfigWorld w;
    // No file has been written yet, so this is the missing case; the loop then covers an empty
    // file and a JSON null. All three count as "nothing configured" and not as errors, hence no
    // log line.
    ExpectDefaults(GoogleSdkLocalConfig::Load());
    for (const char* text : {"", "null"}) {
        w.Package(text);
        ExpectDefaults(GoogleSdkLocalConfig::Load());
    }
    EXPECT_EQ(w.log.Lines().size(), 0u);
}

TEST(GoogleSdkLocalConfig, PartialFileKeepsDefaultsOfMissingKeys) {
    ConfigWorld w;
    // The upper-case key shows that names match without regard to case, and the unknown key is
    // skipped without failing the read.
    w.Package(R"({"TIMEOUTSECONDS": 10, "somethingElse": [1]})");
    auto c = GoogleSdkLocalConfig::Load();
    EXPECT_EQ(c.timeoutSeconds, 10);
    EXPECT_EQ(c.cloudSaveDataKey, "player_data");
    EXPECT_EQ(c.editorFakeDisplayName, "Editor Player");
    EXPECT_TRUE(c.allowLoginWhenNoLegalDocument);
    EXPECT_TRUE(c.requireAgreementCheckbox);
    EXPECT_EQ(c.googleCredentialBridgeClassName, "com.template.googleauth.GoogleCredentialBridge");
}

TEST(GoogleSdkLocalConfig, UnreadableFileGivesDefaultsAndOneErrorLine) {
    // One wrong type discards the whole file: the readable appId in the first text must fall back
    // to its default too. The second text is cut off in the middle.
    for (const char* text : {R"({"timeoutSeconds":"ten","appId":"kept?"})", R"({"appId":)"}) {
        // A new world for each text starts with an empty log, so the single line counted below
        // belongs to this text.
        ConfigWorld w;
        w.Package(text);
        ExpectDefaults(GoogleSdkLocalConfig::Load());
        ASSERT_EQ(w.log.Lines().size(), 1u) << text;
        EXPECT_EQ(w.log.Lines()[0].level, host::LogLevel::Error);
        // Searching backwards from position 0 can only match at the start, so this tests the
        // prefix and leaves the parser's own wording open.
        EXPECT_EQ(w.log.Lines()[0].text.rfind("GoogleSdkLocalConfig parse failed: ", 0), 0u);
    }
}

TEST(GoogleSdkLocalConfig, ServerConfigNeedsAllThreeValues) {
    struct Case {
        NullableString url, id, secret;
        bool has;
    };
    // Only empty and absent values count as missing. A single space passes as a URL, because
    // nothing is trimmed.
    const Case cases[] = {
        {"http://h", "a", "s", true}, {" ", "a", "s", true},
        {"", "a", "s", false},        {std::nullopt, "a", "s", false},
        {"http://h", "", "s", false}, {"http://h", "a", std::nullopt, false},
    };
    for (const auto& c : cases) {
        GoogleSdkLocalConfig config;
        config.gameServerBaseUrl = c.url;
        config.appId = c.id;
        config.appSecret = c.secret;
        EXPECT_EQ(config.HasGameServerConfig(), c.has)
            << StrOrEmpty(c.url) << "|" << StrOrEmpty(c.id);
    }
    GoogleSdkLocalConfig config;
    config.googleWebClientId = "web.apps";
    EXPECT_TRUE(config.HasGoogleClientConfig());
    config.googleWebClientId = std::nullopt;
    EXPECT_FALSE(config.HasGoogleClientConfig());
}

TEST(GoogleSdkLocalConfig, CloudSaveKeyJoinsPackageAndDataKey) {
    host::Engine engine;
    host::Device::Of(engine).packageIdentifier = "com.example.tangle";
    GoogleSdkLocalConfig c;
    EXPECT_EQ(c.GetCloudSaveKey(), "com.example.tangle.player_data");
    c.cloudSaveDataKey = std::nullopt;
    // An absent data key joins as empty text and the dot stays, so the key still begins with the
    // package name.
    EXPECT_EQ(c.GetCloudSaveKey(), "com.example.tangle.");
}

// Goes through the layers in order: the packaged file, then the settings file, then the
// environment variable. Each step keeps the files of the step before, so a value that changes must
// come from the newly added layer.
TEST(GoogleSdkLocalConfig, SecretComesFromRunTimeSettingsAndIsNeverLogged) {
    ConfigWorld w;
    w.Package(R"({"gameServerBaseUrl":"http://127.0.0.1:1","appId":"tangle","appSecret":""})");
    EXPECT_FALSE(GoogleSdkLocalConfig::Load().HasGameServerConfig());

    auto settings = w.dir / "client-settings.json";
    WriteBytes(settings, R"({"appsecret":"from-file-secret","googleWebClientId":"web"})");
    // Readable by the owner alone at first; read permission for others is added further down to
    // bring on the warning.
    std::filesystem::permissions(settings, std::filesystem::perms::owner_read |
                                               std::filesystem::perms::owner_write);
    auto fromFile = GoogleSdkLocalConfig::Load(settings);
    EXPECT_EQ(fromFile.appSecret, "from-file-secret");
    EXPECT_EQ(fromFile.appId, "tangle"); // untouched keys keep the packaged values
    EXPECT_EQ(fromFile.googleWebClientId, "web");
    EXPECT_TRUE(fromFile.HasGameServerConfig());

    // The last argument replaces a value that is already set. From here on the variable stays set
    // until the world is destroyed.
    setenv(GoogleSdkLocalConfig::AppSecretVariable, "from-env-secret", 1);
    EXPECT_EQ(GoogleSdkLocalConfig::Load(settings).appSecret, "from-env-secret");

    // Others may read it: warned about, still used.
    std::filesystem::permissions(settings, std::filesystem::perms::others_read,
                                 std::filesystem::perm_options::add);
    // The result is dropped on purpose: this call is made for its log line.
    GoogleSdkLocalConfig::Load(settings);
    EXPECT_TRUE(w.log.ContainsSubstring("readable by other users"));

    WriteBytes(settings, R"({"timeoutSeconds":"x"})");
    auto broken = GoogleSdkLocalConfig::Load(settings);
    EXPECT_EQ(broken.appId, "tangle");
    // The packaged text sets no timeout, so 30 is the record's default. The bad settings file
    // changes nothing, and the packaged appId survives.
    EXPECT_EQ(broken.timeoutSeconds, 30);
    EXPECT_TRUE(w.log.ContainsSubstring("settings file ignored"));

    // Has to come last, so that it also covers the lines logged by the permission warning and by
    // the ignored settings file.
    for (const auto& line : w.log.Texts()) {
        EXPECT_EQ(line.find("from-file-secret"), std::string::npos) << line;
        EXPECT_EQ(line.find("from-env-secret"), std::string::npos) << line;
    }
}

TEST(GoogleSdkLocalConfig, PackagedFileCarriesNoSecret) {
    // Reads the real asset from the source tree and not a test copy, so a secret filled in there
    // fails this test.
    auto text = ReadBytes(std::filesystem::path(TANGLE_SOURCE_DIR) /
                          "assets/Config/GoogleSdkLocalConfig.json");
    ASSERT_FALSE(text.empty());
    auto config = ReadJson<GoogleSdkLocalConfig>(text);
    ASSERT_TRUE(config.value) << config.error;
    EXPECT_EQ(config.value->appSecret, "");
}

TEST(JwtSession, ValidityAndRefreshAtTheEdges) {
    // The time is passed in and not read from the clock, which makes the exact edges testable.
    const int64_t now = 1'800'000'000;
    JwtSession s;
    s.Token = "t";
    struct Case {
        int64_t expiresIn;
        bool valid, refresh3600;
    };
    // A token is valid only while its expiry lies strictly after now, so 0 seconds left is already
    // invalid. Refresh is due once the time left is no more than the margin: 3600 seconds left
    // asks for it, 3601 does not.
    const Case cases[] = {{-10, false, true},
                          {0, false, true},
                          {1, true, true},
                          {3600, true, true},
                          {3601, true, false}};
    for (const auto& c : cases) {
        s.ExpiresAt = now + c.expiresIn;
        EXPECT_EQ(s.HasValidTokenAt(now), c.valid) << c.expiresIn;
        EXPECT_EQ(s.ShouldRefreshTokenAt(3600, now), c.refresh3600) << c.expiresIn;
    }
    // Without a token the expiry does not matter: even 100000 seconds ahead the session is invalid
    // and due for refresh.
    s.Token.clear();
    s.ExpiresAt = now + 100000;
    EXPECT_FALSE(s.HasValidTokenAt(now));
    EXPECT_TRUE(s.ShouldRefreshTokenAt(3600, now));
}

TEST(JwtSession, UpdateFromAuthPrefersAPositiveExpiry) {
    const int64_t now = 1'800'000'000;
    struct Case {
        int64_t expiresAt;
        int32_t expiresIn;
        int64_t expected;
    };
    // An absolute expiry above zero wins, even when the relative one would last longer: now + 60
    // is kept over 7200 seconds. Zero and negative values fall back to now plus the relative time.
    const Case cases[] = {
        {0, 7200, now + 7200}, {-5, 7200, now + 7200}, {now + 60, 7200, now + 60}};
    for (const auto& c : cases) {
        JwtSession s;
        AuthResponseData auth{"tok", "u", std::nullopt, c.expiresAt, c.expiresIn, false};
        s.UpdateFromAuthAt(&auth, now);
        EXPECT_EQ(s.ExpiresAt, c.expected);
        EXPECT_EQ(s.Token, "tok");
        EXPECT_EQ(s.UserId, "u");
        EXPECT_EQ(s.DisplayName, "");
    }
    JwtSession s;
    s.Token = "keep";
    // A null answer must leave the current session as it was.
    s.UpdateFromAuthAt(nullptr, now);
    EXPECT_EQ(s.Token, "keep");
}

TEST(JwtSession, SaveThenLoadRoundTripsAndFreshInstallIsEmpty) {
    host::Engine engine;
    auto fresh = JwtSession::Load();
    EXPECT_EQ(fresh.Token, "");
    EXPECT_EQ(fresh.UserId, "");
    EXPECT_EQ(fresh.DisplayName, "");
    EXPECT_EQ(fresh.ExpiresAt, 0);

    JwtSession s{"token-value", "user-7", "Zoë", 1'900'000'000};
    s.Save();
    auto back = JwtSession::Load();
    EXPECT_EQ(back.Token, "token-value");
    EXPECT_EQ(back.UserId, "user-7");
    EXPECT_EQ(back.DisplayName, "Zoë");
    EXPECT_EQ(back.ExpiresAt, 1'900'000'000);
    EXPECT_EQ(host::PlayerPrefs::GetString(JwtSession::UserIdKey), "user-7");
    // The expiry is stored as decimal text, so loading has to parse it and cope with text that is
    // no number.
    EXPECT_EQ(host::PlayerPrefs::GetString(JwtSession::ExpireAtKey), "1900000000");
    // The token is sealed before it is stored, while the user id above is kept readable.
    EXPECT_NE(host::PlayerPrefs::GetString(JwtSession::TokenKey), "token-value");

    back.Clear();
    EXPECT_EQ(back.Token, "");
    EXPECT_EQ(back.ExpiresAt, 0);
    EXPECT_EQ(JwtSession::Load().Token, "token-value"); // Clear alone writes nothing
}

TEST(JwtSession, UnreadableStoredValuesReadAsSignedOut) {
    host::Engine engine;
    // The whole text has to be a number that fits: "12x" is not read as 12, and the last value is
    // too large for 64 bits. Each of them gives 0, which counts as expired.
    for (const char* expiry : {"soon", "12x", "", "99999999999999999999"}) {
        host::PlayerPrefs::SetString(JwtSession::ExpireAtKey, expiry);
        EXPECT_EQ(JwtSession::Load().ExpiresAt, 0) << expiry;
    }
    // A token stored in the clear, or sealed under another key, is not taken.
    host::PlayerPrefs::SetString(JwtSession::TokenKey, "plain-token");
    EXPECT_EQ(JwtSession::Load().Token, "");
    host::PlayerPrefs::SetString(JwtSession::TokenKey,
                                 host::SecureStorage::Ephemeral()->Seal("other-key-token"));
    EXPECT_EQ(JwtSession::Load().Token, "");
}

TEST(JwtSession, TokenIsNotReadableInThePreferenceFile) {
    TempDir dir;
    const std::string token = "bearer-token-0123456789-abcdefghij";
    {
        // The inner scope ends the first engine, and with it its store and key, before the files
        // are read and opened again.
        host::Engine engine;
        std::string error;
        auto store = host::PreferenceStore::OpenFile(dir / "prefs.db", &error);
        ASSERT_TRUE(store) << error;
        // The file-backed store and key have to be in place before the session is saved, or the
        // values would go to the engine's previous storage.
        host::PlayerPrefs::Use(engine, std::move(store));
        auto key = host::SecureStorage::OpenKeyFile(dir / "key", &error);
        ASSERT_TRUE(key) << error;
        host::SecureStorage::Use(engine, std::move(key));
        JwtSession{token, "user-1", "Ann", 1'900'000'000}.Save();
        // The session's Save puts its values into the preferences; this second Save is the one for
        // the preferences as a whole.
        host::PlayerPrefs::Save();
    }
    std::string bytes;
    // Reads every file in the folder, not just prefs.db, so a token left in a side file of the
    // store is found as well.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        bytes += ReadBytes(entry.path());
    EXPECT_NE(bytes.find("user-1"), std::string::npos); // the file holds the other keys
    EXPECT_EQ(bytes.find(token), std::string::npos);
    // Looks for the first twelve characters too, which catches a token that is only partly
    // readable.
    EXPECT_EQ(bytes.find(token.substr(0, 12)), std::string::npos);

    // A second engine opens the same two files, as a restart would. The token comes back only if
    // both the sealed value and its key were kept on disk.
    host::Engine again;
    std::string error;
    host::PlayerPrefs::Use(again, host::PreferenceStore::OpenFile(dir / "prefs.db", &error));
    host::SecureStorage::Use(again, host::SecureStorage::OpenKeyFile(dir / "key", &error));
    EXPECT_EQ(JwtSession::Load().Token, token);
}

TEST(LoginLegalConsentStore, RemembersOneAcceptedPolicySet) {
    host::Engine engine;
    LoginLegalBundleResponseData a, b, empty;
    a.policy_set_id = "set-a";
    b.policy_set_id = "set-b";
    empty.policy_set_id = "";

    EXPECT_FALSE(LoginLegalConsentStore::IsAccepted(&a));
    EXPECT_FALSE(LoginLegalConsentStore::IsAccepted(&empty)); // even though stored "" matches
    EXPECT_FALSE(LoginLegalConsentStore::IsAccepted(nullptr));

    LoginLegalConsentStore::SetAccepted(&a, true);
    EXPECT_TRUE(LoginLegalConsentStore::IsAccepted(&a));
    EXPECT_FALSE(LoginLegalConsentStore::IsAccepted(&b));

    // Withdrawing removes the stored id only if it is the one being withdrawn, so the consent for
    // set-a stays.
    LoginLegalConsentStore::SetAccepted(&b, false); // another set's withdrawal
    EXPECT_TRUE(LoginLegalConsentStore::IsAccepted(&a));
    // A bundle with an empty id and a null bundle are ignored here, so neither can overwrite the
    // stored consent.
    LoginLegalConsentStore::SetAccepted(&empty, true);
    LoginLegalConsentStore::SetAccepted(nullptr, true);
    EXPECT_EQ(host::PlayerPrefs::GetString(LoginLegalConsentStore::AcceptedPolicySetIdKey),
              "set-a");

    LoginLegalBundleResponseData upper;
    // Ids are compared exactly: a difference in case makes another policy set.
    upper.policy_set_id = "SET-A";
    EXPECT_FALSE(LoginLegalConsentStore::IsAccepted(&upper));

    // There is room for one id, so accepting set-b replaces set-a.
    LoginLegalConsentStore::SetAccepted(&b, true);
    EXPECT_FALSE(LoginLegalConsentStore::IsAccepted(&a));
    LoginLegalConsentStore::SetAccepted(&b, false);
    // Withdrawal removes the key itself and does not store an empty text.
    EXPECT_FALSE(host::PlayerPrefs::HasKey(LoginLegalConsentStore::AcceptedPolicySetIdKey));
}

TEST(PrefsJsonStore, BadStoredTextGivesAnEmptyRecordSilently) {
    host::Engine engine;
    host::LogCapture log;
    // Covers a JSON null, empty text, a cut-off object, a wrong type and a root that is not an
    // object. Unlike the settings loader, this one logs nothing, so a caller sees only an empty
    // record.
    for (const char* text : {"null", "", R"({"order_no":"o-1",)", R"({"order_no":7})", "[]"}) {
        host::PlayerPrefs::SetString("record", text);
        auto r = PrefsJsonStore::Load<RechargeCreateResponseData>("record");
        EXPECT_FALSE(r.order_no) << text;
    }
    EXPECT_FALSE(PrefsJsonStore::Load<RechargeCreateResponseData>("never-set").order_no);
    EXPECT_EQ(log.Lines().size(), 0u);

    // Writes over the bad text the loop left under the same key, which shows that a damaged record
    // can be replaced.
    PrefsJsonStore::Save("record", RechargeCreateResponseData{"o-2"});
    EXPECT_EQ(host::PlayerPrefs::GetString("record"), R"({"order_no":"o-2"})");
    EXPECT_EQ(PrefsJsonStore::Load<RechargeCreateResponseData>("record").order_no, "o-2");
}
