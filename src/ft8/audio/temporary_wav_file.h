#pragma once

#include "support/temporary_files.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

namespace velmo
{

// A WAV file in the application's temporary folder, a name prefix + UUID + ".wav", created new (never an
// existing file or a symbolic link) with owner-only access, and removed when the object goes, whichever way
// the work with it ends. The overlap pass writes its residuals under the default "velmo-ft8-residual-", the
// live decoder its slot and edge files under their own prefixes.
class TemporaryWAVFile
{
  public:
    static constexpr const char* namePrefix = TemporaryFiles::residualAudioPrefix.data();

    // Nothing when the file cannot be created or written whole (the reason in `error`, when given); a
    // partial file is removed.
    static std::optional<TemporaryWAVFile> create(std::span<const std::uint8_t> wavBytes,
                                                  std::string_view prefix = namePrefix,
                                                  std::error_code* error = nullptr);

    TemporaryWAVFile(TemporaryWAVFile&& other) noexcept;
    TemporaryWAVFile& operator=(TemporaryWAVFile&&) = delete;
    TemporaryWAVFile(const TemporaryWAVFile&) = delete;
    TemporaryWAVFile& operator=(const TemporaryWAVFile&) = delete;
    ~TemporaryWAVFile();

    const std::filesystem::path& path() const { return path_; }

  private:
    explicit TemporaryWAVFile(std::filesystem::path path) : path_(std::move(path)) {}
    std::filesystem::path path_;
};

// A random (version 4) UUID in upper-case text, 8-4-4-4-12 hexadecimal digits.
std::string randomUUIDText();

} // namespace velmo
