/*
 * Encrypts strings with AES-256-GCM into a printable form and opens them again, under a key that
 * comes from a file or is made at random for this process. OpenKeyFile creates the file if it is
 * missing and then reads it back through the same checks as an existing one, so the key in use is
 * the one on disk. Each engine holds one storage; Current makes one with a random key if none was
 * set. Use should therefore come before anything lasting is sealed, as text sealed under one key
 * does not open under another.
 */
#include "host/store/SecureStorage.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/Base64.h"
#include "host/Log.h"
#include "host/engine/Engine.h"
#include "host/objects/UserData.h"

namespace host {

namespace {

// A sealed blob is the nonce, the ciphertext and the tag in that order, so 5 bytes of text make 12
// + 5 + 16 = 33 bytes before Base64.
constexpr size_t NonceSize = 12;
constexpr size_t TagSize = 16;
constexpr const char* Prefix = "v1:";
// Has to equal the length of Prefix: LooksSealed compares this many characters and Open skips
// them.
constexpr size_t PrefixSize = 3;

using Key = std::array<unsigned char, SecureStorage::KeySize>;

std::string Errno(const std::string& what, const std::filesystem::path& file) {
    return "Secure storage key " + file.string() + ": " + what + ": " + std::strerror(errno);
}

// Repeats a read or write until `size` bytes have moved; false on error or end of file.
template <class Step> bool TransferAll(size_t size, Step step) {
    size_t done = 0;
    while (done < size) {
        ssize_t n = step(done);
        // A signal interrupted the call before anything moved, so it is repeated from the same
        // offset.
        if (n < 0 && errno == EINTR) continue;
        // Zero has to end the loop as well: at the end of a file read keeps returning 0.
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

bool ReadAll(int fd, unsigned char* out, size_t size) {
    return TransferAll(size, [&](size_t done) { return ::read(fd, out + done, size - done); });
}

bool WriteAll(int fd, const unsigned char* data, size_t size) {
    return TransferAll(size, [&](size_t done) { return ::write(fd, data + done, size - done); });
}

// Writes a new key beside the target and links it into place, so a reader never sees a
// half-written key and two processes starting at once agree on one key.
bool CreateKeyFile(const std::filesystem::path& file, std::string* error) {
    Key key;
    if (RAND_bytes(key.data(), int(key.size())) != 1) {
        *error = "Secure storage key " + file.string() + ": no random source";
        return false;
    }
    // The temporary file lies in the target's own folder because a hard link cannot cross file
    // systems, and the process id keeps two starting processes off each other's file.
    auto temp = file;
    temp += ".new." + std::to_string(::getpid());
    // O_EXCL refuses a name that already exists, even a symbolic link, and giving the mode here
    // means the file is not open to others even for a moment.
    int fd = ::open(temp.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) {
        *error = Errno("cannot create", temp);
        return false;
    }
    // Synced before it gets its final name, so that a crash does not leave that name on a file
    // whose bytes did not reach the disk.
    bool ok = WriteAll(fd, key.data(), key.size()) && ::fsync(fd) == 0;
    OPENSSL_cleanse(key.data(), key.size());
    ::close(fd);
    if (!ok) {
        *error = Errno("cannot write", temp);
        ::unlink(temp.c_str());
        return false;
    }
#if defined(__EMSCRIPTEN__)
    // The browser's file system has no hard links; one page alone writes its folder, so a
    // rename that keeps a key already there serves the same end.
    if (::access(file.c_str(), F_OK) == 0 || ::rename(temp.c_str(), file.c_str()) == 0) {
        ::unlink(temp.c_str());
        return true;
    }
    *error = Errno("cannot create", file);
    ::unlink(temp.c_str());
    return false;
#endif
    // Unlike rename, link does not replace an existing file. EEXIST means another process was
    // first: this counts as success, the key made here goes with the temporary file, and the
    // caller reads the other one.
    if (::link(temp.c_str(), file.c_str()) != 0 && errno != EEXIST) {
        *error = Errno("cannot create", file);
        ::unlink(temp.c_str());
        return false;
    }
    ::unlink(temp.c_str());
    return true;
}

// Checks the opened descriptor rather than the path, so the file examined is the file read even if
// the name is changed meanwhile. O_NOFOLLOW makes the open fail when the last part of the path is
// a symbolic link.
std::optional<Key> ReadKeyFile(const std::filesystem::path& file, std::string* error) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        *error = Errno("cannot open", file);
        return std::nullopt;
    }
    struct stat st {};
    std::optional<Key> result;
    // Room for four octal digits and the terminator. It is filled inside the condition of the mode
    // test below, which refuses any group or other bit: 0644 & 077 leaves 044, while 0600 leaves
    // 0.
    char mode[8];
    if (::fstat(fd, &st) != 0) {
        *error = Errno("cannot read", file);
    } else if (!S_ISREG(st.st_mode)) {
        *error = "Secure storage key " + file.string() + ": not a regular file";
    } else if (st.st_uid != ::geteuid()) {
        *error = "Secure storage key " + file.string() + ": owned by another user";
    } else if (std::snprintf(mode, sizeof mode, "%04o", unsigned(st.st_mode & 07777)),
               (st.st_mode & 077) != 0) {
        *error = "Secure storage key " + file.string() + ": mode " + mode +
                 " lets others read or change it; it must be 0600";
    } else if (st.st_size != off_t(SecureStorage::KeySize)) {
        *error = "Secure storage key " + file.string() + ": it holds " +
                 std::to_string(st.st_size) + " bytes, a key is " +
                 std::to_string(SecureStorage::KeySize);
    } else {
        Key key;
        if (ReadAll(fd, key.data(), key.size()))
            result = key;
        else
            *error = Errno("cannot read", file);
        // Wipes the local copy whether or not the read worked; the caller wipes the one returned.
        OPENSSL_cleanse(key.data(), key.size());
    }
    ::close(fd);
    return result;
}

// Frees the context on every way out of Seal and Open. EVP_CIPHER_CTX_free accepts null, so a
// failed allocation needs no special case.
struct CipherContext {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    ~CipherContext() { EVP_CIPHER_CTX_free(ctx); }
};

} // namespace

std::unique_ptr<SecureStorage> SecureStorage::OpenKeyFile(const std::filesystem::path& file,
                                                          std::string* error) {
    // Collected locally because the caller may pass a null error.
    std::string message;
    std::error_code ec;
    // A folder made here is restricted to its owner, while one that already exists keeps its mode.
    // A failure is not reported at this point; creating the key file then fails and gives the
    // message.
    if (file.has_parent_path() && !std::filesystem::exists(file.parent_path(), ec)) {
        std::filesystem::create_directories(file.parent_path(), ec);
        if (!ec)
            std::filesystem::permissions(file.parent_path(), std::filesystem::perms::owner_all, ec);
    }
    // symlink_status does not follow links, so a dangling link counts as present: no key is
    // created for it, and ReadKeyFile refuses it.
    if (!std::filesystem::exists(std::filesystem::symlink_status(file, ec)) &&
        !CreateKeyFile(file, &message)) {
        if (error) *error = message;
        return nullptr;
    }
    auto key = ReadKeyFile(file, &message);
    if (!key) {
        if (error) *error = message;
        return nullptr;
    }
    std::unique_ptr<SecureStorage> storage(new SecureStorage(*key));
    OPENSSL_cleanse(key->data(), key->size());
    return storage;
}

// The key is not written anywhere, so what is sealed with it cannot be opened after the process
// ends.
std::unique_ptr<SecureStorage> SecureStorage::Ephemeral() {
    Key key;
    if (RAND_bytes(key.data(), int(key.size())) != 1) {
        Log::Error("SecureStorage: no random source for an ephemeral key");
        // There is no error result to return, and going on with an unfilled key would only look
        // like encryption.
        std::abort();
    }
    std::unique_ptr<SecureStorage> storage(new SecureStorage(key));
    OPENSSL_cleanse(key.data(), key.size());
    return storage;
}

std::filesystem::path SecureStorage::DefaultKeyFile() {
    return UserDataDirectory() / KeyFileName;
}

SecureStorage::~SecureStorage() {
    OPENSSL_cleanse(key_.data(), key_.size());
}

// Draws a new nonce on every call, so the same text seals differently each time; GCM loses its
// protection if a nonce is used twice with one key.
std::string SecureStorage::Seal(const std::string& plain) const {
    std::string blob(NonceSize + plain.size() + TagSize, '\0');
    auto* bytes = reinterpret_cast<unsigned char*>(blob.data());
    CipherContext c;
    int len = 0;
    // The order matters: the cipher is chosen first, then the nonce length, then key and nonce are
    // set, and the tag exists only after the final step. GCM adds no padding, so the ciphertext is
    // as long as the text and the tag follows it directly.
    bool ok = c.ctx && RAND_bytes(bytes, int(NonceSize)) == 1 &&
              EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, int(NonceSize), nullptr) == 1 &&
              EVP_EncryptInit_ex(c.ctx, nullptr, nullptr, key_.data(), bytes) == 1 &&
              EVP_EncryptUpdate(c.ctx, bytes + NonceSize, &len,
                                reinterpret_cast<const unsigned char*>(plain.data()),
                                int(plain.size())) == 1 &&
              EVP_EncryptFinal_ex(c.ctx, bytes + NonceSize + len, &len) == 1 &&
              EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, int(TagSize),
                                  bytes + NonceSize + plain.size()) == 1;
    if (!ok) {
        // Without a cipher nothing may be stored in the clear: fail loudly.
        Log::Error("SecureStorage: encryption failed");
        std::abort();
    }
    return Prefix + base::Base64Encode(blob);
}

// Looks at the prefix only, so a true result does not mean that Open will succeed. Text shorter
// than the prefix gives false.
bool SecureStorage::LooksSealed(const std::string& text) {
    return text.compare(0, PrefixSize, Prefix) == 0;
}

// Gives nullopt for every failure alike: no prefix, bad Base64, too few bytes, a different key or
// altered data.
std::optional<std::string> SecureStorage::Open(const std::string& sealed) const {
    if (!LooksSealed(sealed)) return std::nullopt;
    auto blob = base::Base64Decode(std::string_view(sealed).substr(PrefixSize));
    // Also keeps the subtraction below from wrapping around. Sealed empty text is exactly 28
    // bytes, passes, and opens as an empty string.
    if (!blob || blob->size() < NonceSize + TagSize) return std::nullopt;
    auto* bytes = reinterpret_cast<unsigned char*>(blob->data());
    size_t cipherSize = blob->size() - NonceSize - TagSize;
    std::string plain(cipherSize, '\0');
    auto* out = reinterpret_cast<unsigned char*>(plain.data());
    CipherContext c;
    int len = 0;
    // The update step writes plain text before anything is verified. The expected tag has to be
    // set before the final call, which compares it and fails on a mismatch.
    bool ok = c.ctx &&
              EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, int(NonceSize), nullptr) == 1 &&
              EVP_DecryptInit_ex(c.ctx, nullptr, nullptr, key_.data(), bytes) == 1 &&
              EVP_DecryptUpdate(c.ctx, out, &len, bytes + NonceSize, int(cipherSize)) == 1 &&
              EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, int(TagSize),
                                  bytes + NonceSize + cipherSize) == 1 &&
              EVP_DecryptFinal_ex(c.ctx, out + len, &len) == 1;
    if (!ok) {
        // These bytes failed the check or were only partly decrypted, so they are wiped instead of
        // returned.
        OPENSSL_cleanse(plain.data(), plain.size());
        return std::nullopt;
    }
    return plain;
}

// ---------------------------------------------------------------- per engine

namespace {
struct SecureStorageSlot {
    std::unique_ptr<SecureStorage> storage;
};
} // namespace

// The reference is good until Use replaces this engine's storage, so fetch it again rather than
// keep it.
SecureStorage& SecureStorage::Current() {
    auto& slot = Engine::Current().Service<SecureStorageSlot>();
    if (!slot.storage) slot.storage = Ephemeral();
    return *slot.storage;
}

// Destroys the storage that was there, which wipes its key. Passing null makes the next Current
// start a new random one.
void SecureStorage::Use(Engine& engine, std::unique_ptr<SecureStorage> storage) {
    engine.Service<SecureStorageSlot>().storage = std::move(storage);
}

} // namespace host
