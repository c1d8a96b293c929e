#include "core/config/SecretCipher.h"

#include "core/config/TGlobal.h"
#include "platform/OnDemandLibrary.h"
#include "platform/RuntimeLibraries.h"

#include <QMutex>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <memory>
#include <stdexcept>

namespace {

// The cipher library's functions, loaded at the first password sealed or
// opened rather than at every start (plat::OnDemandLibrary).
struct CryptoLibrary {
    decltype(&::EVP_CIPHER_CTX_ctrl) EVP_CIPHER_CTX_ctrl;
    decltype(&::EVP_CIPHER_CTX_free) EVP_CIPHER_CTX_free;
    decltype(&::EVP_CIPHER_CTX_new) EVP_CIPHER_CTX_new;
    decltype(&::EVP_DecryptFinal_ex) EVP_DecryptFinal_ex;
    decltype(&::EVP_DecryptInit_ex) EVP_DecryptInit_ex;
    decltype(&::EVP_DecryptUpdate) EVP_DecryptUpdate;
    decltype(&::EVP_EncryptFinal_ex) EVP_EncryptFinal_ex;
    decltype(&::EVP_EncryptInit_ex) EVP_EncryptInit_ex;
    decltype(&::EVP_EncryptUpdate) EVP_EncryptUpdate;
    decltype(&::EVP_aes_256_gcm) EVP_aes_256_gcm;
    decltype(&::RAND_bytes) RAND_bytes;
};

// Throws plat::LibraryMissing when the library or one of its functions is missing.
const CryptoLibrary& crypto()
{
    static const CryptoLibrary library = [] {
        const plat::OnDemandLibrary loaded(plat::runtime_library::Crypto, "cipher");
        CryptoLibrary functions{};
        loaded.bind(functions.EVP_CIPHER_CTX_ctrl, "EVP_CIPHER_CTX_ctrl");
        loaded.bind(functions.EVP_CIPHER_CTX_free, "EVP_CIPHER_CTX_free");
        loaded.bind(functions.EVP_CIPHER_CTX_new, "EVP_CIPHER_CTX_new");
        loaded.bind(functions.EVP_DecryptFinal_ex, "EVP_DecryptFinal_ex");
        loaded.bind(functions.EVP_DecryptInit_ex, "EVP_DecryptInit_ex");
        loaded.bind(functions.EVP_DecryptUpdate, "EVP_DecryptUpdate");
        loaded.bind(functions.EVP_EncryptFinal_ex, "EVP_EncryptFinal_ex");
        loaded.bind(functions.EVP_EncryptInit_ex, "EVP_EncryptInit_ex");
        loaded.bind(functions.EVP_EncryptUpdate, "EVP_EncryptUpdate");
        loaded.bind(functions.EVP_aes_256_gcm, "EVP_aes_256_gcm");
        loaded.bind(functions.RAND_bytes, "RAND_bytes");
        return functions;
    }();
    return library;
}

constexpr int kNonce = 12;
constexpr int kTag = 16;

struct CtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { crypto().EVP_CIPHER_CTX_free(c); }
};
using Ctx = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

void check(bool ok, const char* what)
{
    if (!ok) throw std::runtime_error(what);
}

auto* u(QByteArray& b) { return reinterpret_cast<unsigned char*>(b.data()); }
auto* u(const QByteArray& b) { return reinterpret_cast<const unsigned char*>(b.constData()); }

} // namespace

QString SecretCipher::SealWith(const QByteArray& key, const QString& clear)
{
    if (clear.isEmpty() || IsSealed(clear)) return clear;
    check(key.size() == 32, "The secret key is not 32 bytes.");
    const QByteArray plain = clear.toUtf8();
    QByteArray nonce(kNonce, '\0');
    check(crypto().RAND_bytes(u(nonce), kNonce) == 1, "No random bytes for the secret nonce.");
    Ctx ctx(crypto().EVP_CIPHER_CTX_new());
    check(ctx != nullptr, "The cipher could not be made.");
    check(crypto().EVP_EncryptInit_ex(ctx.get(), crypto().EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1, "Cipher set-up failed.");
    check(crypto().EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonce, nullptr) == 1, "Cipher set-up failed.");
    check(crypto().EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, u(key), u(nonce)) == 1, "Cipher set-up failed.");
    QByteArray out(plain.size() + 16, '\0');
    int n = 0, total = 0;
    check(crypto().EVP_EncryptUpdate(ctx.get(), u(out), &n, u(plain), int(plain.size())) == 1, "Sealing failed.");
    total = n;
    check(crypto().EVP_EncryptFinal_ex(ctx.get(), u(out) + total, &n) == 1, "Sealing failed.");
    total += n;
    out.truncate(total);
    QByteArray tag(kTag, '\0');
    check(crypto().EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTag, tag.data()) == 1, "Sealing failed.");
    return Prefix() + QString::fromLatin1((nonce + tag + out).toBase64());
}

QString SecretCipher::OpenWith(const QByteArray& key, const QString& stored)
{
    if (!IsSealed(stored)) return stored;
    check(key.size() == 32, "The secret key is not 32 bytes.");
    const QByteArray raw = QByteArray::fromBase64(stored.mid(Prefix().size()).toLatin1());
    check(raw.size() >= kNonce + kTag, "A sealed password is damaged.");
    const QByteArray nonce = raw.left(kNonce);
    QByteArray tag = raw.mid(kNonce, kTag);
    const QByteArray body = raw.mid(kNonce + kTag);
    Ctx ctx(crypto().EVP_CIPHER_CTX_new());
    check(ctx != nullptr, "The cipher could not be made.");
    check(crypto().EVP_DecryptInit_ex(ctx.get(), crypto().EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1, "Cipher set-up failed.");
    check(crypto().EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonce, nullptr) == 1, "Cipher set-up failed.");
    check(crypto().EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, u(key), u(nonce)) == 1, "Cipher set-up failed.");
    QByteArray out(body.size() + 16, '\0');
    int n = 0, total = 0;
    check(crypto().EVP_DecryptUpdate(ctx.get(), u(out), &n, u(body), int(body.size())) == 1, "A sealed password is damaged.");
    total = n;
    check(crypto().EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTag, tag.data()) == 1, "Cipher set-up failed.");
    check(crypto().EVP_DecryptFinal_ex(ctx.get(), u(out) + total, &n) == 1,
          "A sealed password does not open under the configured key.");
    total += n;
    out.truncate(total);
    return QString::fromUtf8(out);
}

QByteArray SecretCipher::Key()
{
    static QMutex mutex;
    QMutexLocker lock(&mutex);
    check(Settings != nullptr, "No settings for the secret key.");
    QByteArray key = QByteArray::fromHex(Settings->AccountingSecretKey().toLatin1());
    if (key.size() == 32) return key;
    key = Settings->EnsureAccountingSecretKey();
    check(key.size() == 32, "The secret key could not be made.");
    return key;
}

QString SecretCipher::Seal(const QString& clear)
{
    if (clear.isEmpty() || IsSealed(clear)) return clear;
    return SealWith(Key(), clear);
}

QString SecretCipher::Open(const QString& stored)
{
    if (!IsSealed(stored)) return stored;
    return OpenWith(Key(), stored);
}
