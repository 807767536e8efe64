/*
 * Creates a WAV file under a fresh random name in the temporary folder and deletes it when the
 * owning object goes away. create() joins the prefix, a random version-4 UUID and the extension,
 * then opens that name exclusively. It writes every byte, closes the file and reports any failure
 * through the optional error_code. The object built just after open owns the path, so any later
 * failure unlinks the partial file. Moving the object hands that ownership over.
 */
#include "ft8/audio/temporary_wav_file.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <random>
#include <system_error>
#include <unistd.h>

namespace velmo
{

std::string randomUUIDText()
{
    std::random_device device;
    std::array<std::uint8_t, 16> bytes{};
    // Four 32-bit draws fill the 16 bytes, with the low byte of each word first.
    for (size_t i = 0; i < bytes.size(); i += 4) {
        const std::uint32_t word = device();
        for (size_t j = 0; j < 4; ++j)
            bytes[i + j] = static_cast<std::uint8_t>(word >> (8 * j));
    }
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0f) | 0x40); // version 4
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3f) | 0x80); // RFC 4122 variant
    static const char hex[] = "0123456789ABCDEF";
    std::string text;
    // Upper-case hex digits with a hyphen before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 form, 36
    // characters long.
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += '-';
        text += hex[bytes[i] >> 4];
        text += hex[bytes[i] & 0x0f];
    }
    return text;
}

std::optional<TemporaryWAVFile> TemporaryWAVFile::create(std::span<const std::uint8_t> wavBytes,
                                                         std::string_view prefix, std::error_code* error)
{
    const auto fail = [error](int code) -> std::optional<TemporaryWAVFile> {
        if (error)
            *error = std::error_code(code, std::generic_category());
        return std::nullopt;
    };
    std::error_code folderError;
    const std::filesystem::path folder = TemporaryFiles::folder(folderError);
    if (folderError)
        return fail(folderError.value());
    const std::filesystem::path path =
        folder / (std::string(prefix) + randomUUIDText() + std::string(TemporaryFiles::extension));
    // Exclusive creation: a name planted in a shared temporary folder is never followed or reused.
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return fail(errno);
    TemporaryWAVFile file(path); // from here on the file is removed on every way out
    size_t written = 0;
    while (written < wavBytes.size()) {
        const ssize_t n = ::write(descriptor, wavBytes.data() + written, wavBytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        // A write of zero bytes sets no errno, so it is reported as ENOSPC.
        if (n <= 0) {
            const int code = n < 0 ? errno : ENOSPC;
            ::close(descriptor);
            return fail(code);
        }
        written += static_cast<size_t>(n);
    }
    if (::close(descriptor) != 0)
        return fail(errno);
    return file;
}

TemporaryWAVFile::TemporaryWAVFile(TemporaryWAVFile&& other) noexcept : path_(std::move(other.path_))
{
    // Clearing the source's path means only the moved-to object unlinks the file.
    other.path_.clear();
}

TemporaryWAVFile::~TemporaryWAVFile()
{
    if (!path_.empty())
        ::unlink(path_.c_str());
}

} // namespace velmo
