// The application's own temporary files: one folder and one list of names, read by the code that makes
// them and by the start-up sweep that clears what a crash left behind. Plain C++, so the decoding engine
// can read it too.
#pragma once

#include <array>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace velmo::TemporaryFiles
{

// The system's temporary folder (TMPDIR, TMP, TEMP or TEMPDIR, else /tmp), as the C++ library finds it.
inline std::filesystem::path folder(std::error_code& error)
{
    return std::filesystem::temp_directory_path(error);
}

// Each temporary file is one of these prefixes, a random UUID and `extension`.
inline constexpr std::string_view residualAudioPrefix = "velmo-ft8-residual-";
inline constexpr std::string_view liveSlotPrefix = "velmo-receive-";
inline constexpr std::string_view liveLeadPrefix = "velmo-receive-lead-";
inline constexpr std::string_view liveTailPrefix = "velmo-receive-tail-";
inline constexpr std::string_view liveFT4EdgePrefix = "velmo-ft4-edge-";
inline constexpr std::string_view extension = ".wav";

// A note of a write into a folder the operator chose, held while it runs (DurableFiles): this prefix and a
// UUID.
inline constexpr std::string_view chosenWriteNotePrefix = "velmo-chosen-write-";

// A log export's lock (LogExport::ArchiveLock): this prefix, the archive's UUID and ".lock".
inline constexpr std::string_view logExportLockPrefix = "velmo-log-export-";

// Every audio prefix above; a name no longer made stays listed, so leftovers of older versions are still
// cleared.
inline constexpr std::array<std::string_view, 5> namePrefixes{
    residualAudioPrefix, liveSlotPrefix, liveLeadPrefix, liveTailPrefix, liveFT4EdgePrefix};

} // namespace velmo::TemporaryFiles
