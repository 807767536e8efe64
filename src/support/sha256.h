#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace velmo
{

// A running SHA-256 over the system's crypto library. Feed it pieces in order, then finish once.
class SHA256
{
  public:
    using Digest = std::array<std::uint8_t, 32>;

    SHA256();
    ~SHA256();
    SHA256(const SHA256&) = delete;
    SHA256& operator=(const SHA256&) = delete;

    void update(const void* bytes, std::size_t count);
    void update(const QByteArray& bytes)
    {
        update(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    }
    Digest finish();

    // One-shot digest of a whole buffer.
    static Digest of(const QByteArray& bytes);

    // Frees what the crypto library keeps for the calling thread; it is set up again on the next use.
    static void releaseThreadState();

  private:
    struct Context;
    std::unique_ptr<Context> context;
};

// The digest as 64 lower-case hexadecimal digits, in digest order.
QString sha256Hex(const SHA256::Digest& digest);
QString sha256Hex(const QByteArray& bytes);

} // namespace velmo
