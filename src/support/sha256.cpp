/*
 * Wraps OpenSSL's EVP digest calls. The constructor makes and starts a SHA-256 context, `update`
 * feeds bytes in order, `finish` ends it once, and the destructor frees the context. `of` and
 * `sha256Hex` combine these for a whole buffer and its hexadecimal text.
 */
#include "support/sha256.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <stdexcept>

namespace velmo
{

struct SHA256::Context {
    EVP_MD_CTX* md = nullptr;
};

SHA256::SHA256() : context(std::make_unique<Context>())
{
    context->md = EVP_MD_CTX_new();
    if (context->md == nullptr || EVP_DigestInit_ex(context->md, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 is unavailable");
}

SHA256::~SHA256()
{
    EVP_MD_CTX_free(context->md);
}

void SHA256::update(const void* bytes, std::size_t count)
{
    // An update of zero bytes is skipped, so an empty buffer never reaches the library.
    if (count > 0)
        EVP_DigestUpdate(context->md, bytes, count);
}

SHA256::Digest SHA256::finish()
{
    Digest digest{};
    unsigned int length = 0;
    EVP_DigestFinal_ex(context->md, digest.data(), &length);
    return digest;
}

SHA256::Digest SHA256::of(const QByteArray& bytes)
{
    SHA256 hash;
    hash.update(bytes);
    return hash.finish();
}

void SHA256::releaseThreadState()
{
    OPENSSL_thread_stop();
}

QString sha256Hex(const SHA256::Digest& digest)
{
    static const char digits[] = "0123456789abcdef";
    QString text;
    text.reserve(64);
    // Each byte gives its high nibble, then its low one: 0xA5 becomes "a5".
    for (std::uint8_t byte : digest) {
        text.append(QLatin1Char(digits[byte >> 4]));
        text.append(QLatin1Char(digits[byte & 0x0F]));
    }
    return text;
}

QString sha256Hex(const QByteArray& bytes)
{
    return sha256Hex(SHA256::of(bytes));
}

} // namespace velmo
