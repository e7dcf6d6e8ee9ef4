// Secure storage: seals short secrets (the server token) so they can rest in the preference
// store without being readable there. AES-256-GCM with a fresh random 96-bit nonce per seal;
// the sealed text is printable: "v1:" + base64(nonce | ciphertext | tag). Open gives nullopt
// for text that was altered or sealed under another key.
//
// The key is 32 random bytes in a file only the user may read (created 0600 on first use).
// Each engine has one current storage (SecureStorage::Current); one that was given none uses
// an ephemeral key, good for one run only.
#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace host {

class Engine;

class SecureStorage {
  public:
    static constexpr size_t KeySize = 32;
    // Reads the key file, or creates it (and its folder) when it does not exist. A key file of
    // another size, or one that others may read or write, is refused: nullptr and *error.
    static std::unique_ptr<SecureStorage> OpenKeyFile(const std::filesystem::path& file,
                                                      std::string* error);
    // A random key that lives only in memory.
    static std::unique_ptr<SecureStorage> Ephemeral();
    static constexpr const char* KeyFileName = "secure.key";
    // The default key file under the user's data directory.
    static std::filesystem::path DefaultKeyFile();

    static SecureStorage& Current();
    static void Use(Engine& engine, std::unique_ptr<SecureStorage> storage);

    ~SecureStorage();
    SecureStorage(const SecureStorage&) = delete;
    SecureStorage& operator=(const SecureStorage&) = delete;

    std::string Seal(const std::string& plain) const;
    std::optional<std::string> Open(const std::string& sealed) const;
    // Whether a text has the sealed form (it may still fail to open).
    static bool LooksSealed(const std::string& text);

  private:
    explicit SecureStorage(const std::array<unsigned char, KeySize>& key) : key_(key) {}
    std::array<unsigned char, KeySize> key_;
};

} // namespace host
