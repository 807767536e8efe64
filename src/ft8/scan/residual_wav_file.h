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

// A residual audio file in the application's temporary folder, "velmo-ft8-residual-" + UUID + ".wav", created
// new (never an existing file or a symbolic link) with owner-only access, and removed when the object goes,
// whichever way the work with it ends. The live decoder keeps its slot files the same way under its own
// name prefixes.
class ResidualWAVFile
{
  public:
    static constexpr const char* namePrefix = TemporaryFiles::residualAudioPrefix.data();

    // Nothing when the file cannot be created or written whole (the reason in `error`, when given); a
    // partial file is removed.
    static std::optional<ResidualWAVFile> create(std::span<const std::uint8_t> wavBytes,
                                                 std::string_view prefix = namePrefix,
                                                 std::error_code* error = nullptr);

    ResidualWAVFile(ResidualWAVFile&& other) noexcept;
    ResidualWAVFile& operator=(ResidualWAVFile&&) = delete;
    ResidualWAVFile(const ResidualWAVFile&) = delete;
    ResidualWAVFile& operator=(const ResidualWAVFile&) = delete;
    ~ResidualWAVFile();

    const std::filesystem::path& path() const { return path_; }

  private:
    explicit ResidualWAVFile(std::filesystem::path path) : path_(std::move(path)) {}
    std::filesystem::path path_;
};

// A random (version 4) UUID in upper-case text, 8-4-4-4-12 hexadecimal digits.
std::string randomUUIDText();

} // namespace velmo
