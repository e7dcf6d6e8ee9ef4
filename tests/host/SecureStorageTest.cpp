#include <gtest/gtest.h>

#include <sys/stat.h>

#include "TempDir.h"
#include "host/engine/Engine.h"
#include "host/store/Prefs.h"
#include "host/store/SecureStorage.h"

using namespace host;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

namespace {

std::unique_ptr<SecureStorage> OpenKey(const std::filesystem::path& file) {
    std::string error;
    auto storage = SecureStorage::OpenKeyFile(file, &error);
    EXPECT_TRUE(storage) << error;
    return storage;
}

const std::string Token = "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJ1c2VyLTQyIn0.c2lnbmF0dXJl";

} // namespace

TEST(SecureStorage, RoundTripsAnyText) {
    auto storage = SecureStorage::Ephemeral();
    const std::string texts[] = {"", "a", Token, std::string("bin\0ary\xff", 8),
                                 std::string(10000, 'q')};
    for (const auto& plain : texts) {
        std::string sealed = storage->Seal(plain);
        EXPECT_TRUE(sealed.starts_with("v1:"));
        for (char c : sealed)
            ASSERT_TRUE(c >= 0x21 && c <= 0x7e) << "not printable: " << int(c);
        EXPECT_EQ(storage->Open(sealed), plain);
    }
}

TEST(SecureStorage, EachSealUsesAFreshNonce) {
    auto storage = SecureStorage::Ephemeral();
    std::string a = storage->Seal(Token), b = storage->Seal(Token);
    EXPECT_NE(a, b);
    EXPECT_EQ(a.find(Token), std::string::npos);
    EXPECT_EQ(storage->Open(b), Token);
}

TEST(SecureStorage, AnyChangedCharacterIsDetected) {
    auto storage = SecureStorage::Ephemeral();
    std::string sealed = storage->Seal("short secret");
    for (size_t i = 0; i < sealed.size(); ++i) {
        std::string tampered = sealed;
        tampered[i] = tampered[i] == 'A' ? 'B' : 'A';
        EXPECT_EQ(storage->Open(tampered), std::nullopt) << "position " << i;
    }
    EXPECT_EQ(storage->Open(sealed.substr(0, sealed.size() - 4)), std::nullopt);
    EXPECT_EQ(storage->Open(sealed + "AAAA"), std::nullopt);
}

TEST(SecureStorage, ForeignOrMalformedTextDoesNotOpen) {
    auto mine = SecureStorage::Ephemeral(), theirs = SecureStorage::Ephemeral();
    EXPECT_EQ(mine->Open(theirs->Seal(Token)), std::nullopt);
    for (const char* text : {"", "v1:", "v1:AAAA", "plain token", "v2:AAAAAAAAAAAAAAAAAAAAAAAAAAAA",
                             "v1:!!!!", "v1:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA="})
        EXPECT_EQ(mine->Open(text), std::nullopt) << text;
}

TEST(SecureStorage, KeyFileIsCreatedOwnerOnlyAndKeepsTheKey) {
    TempDir dir;
    auto file = dir / "keys/secure.key";
    std::string sealed = OpenKey(file)->Seal(Token);
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, off_t(SecureStorage::KeySize));
    EXPECT_EQ(OpenKey(file)->Open(sealed), Token);
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "keys"), {}), 1);
}

TEST(SecureStorage, RefusesAKeyFileOthersCanReadOrOfTheWrongSize) {
    TempDir dir;
    auto file = dir / "secure.key";
    OpenKey(file);
    const std::string original = ReadBytes(file);
    for (mode_t mode : {0644, 0640, 0604, 0660, 0602}) {
        ASSERT_EQ(chmod(file.c_str(), mode), 0);
        std::string error;
        EXPECT_EQ(SecureStorage::OpenKeyFile(file, &error), nullptr) << std::oct << mode;
        char text[8];
        std::snprintf(text, sizeof text, "%04o", unsigned(mode));
        EXPECT_NE(error.find(text), std::string::npos) << error;
        EXPECT_EQ(ReadBytes(file), original); // refused, not replaced
    }
    auto shortFile = dir / "short.key";
    WriteBytes(shortFile, "only sixteen byt");
    chmod(shortFile.c_str(), 0600);
    std::string error;
    EXPECT_EQ(SecureStorage::OpenKeyFile(shortFile, &error), nullptr);
    EXPECT_NE(error.find("16 bytes"), std::string::npos) << error;
    EXPECT_EQ(ReadBytes(shortFile), "only sixteen byt");
}

TEST(SecureStorage, TheSealedTokenIsNotVisibleInThePreferenceFile) {
    TempDir dir;
    auto prefsFile = dir / "prefs.db";
    auto storage = OpenKey(dir / "secure.key");
    {
        std::string error;
        auto prefs = PreferenceStore::OpenFile(prefsFile, &error);
        ASSERT_TRUE(prefs) << error;
        prefs->SetString("auth_token", storage->Seal(Token));
        prefs->Save();
        for (const char* suffix : {"", "-wal"})
            EXPECT_EQ(ReadBytes(prefsFile.string() + suffix).find("c2lnbmF0dXJl"),
                      std::string::npos);
    }
    std::string error;
    auto prefs = PreferenceStore::OpenFile(prefsFile, &error);
    ASSERT_TRUE(prefs) << error;
    EXPECT_EQ(OpenKey(dir / "secure.key")->Open(prefs->GetString("auth_token")), Token);
}

TEST(SecureStorage, EachEngineHasItsCurrentStorage) {
    Engine engine;
    std::string sealed = SecureStorage::Current().Seal("x");
    EXPECT_EQ(SecureStorage::Current().Open(sealed), "x");
    auto other = SecureStorage::Ephemeral();
    SecureStorage* raw = other.get();
    SecureStorage::Use(engine, std::move(other));
    EXPECT_EQ(&SecureStorage::Current(), raw);
    EXPECT_EQ(SecureStorage::Current().Open(sealed), std::nullopt);
}
