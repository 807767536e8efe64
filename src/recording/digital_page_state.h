#pragma once

#include "ft8/audio/wav_frequency_map.h"
#include "ft8/audio/wav_signal_summary.h"
#include "ft8/audio/wav_spectrum_analyzer.h"
#include "ft8/audio/wav_waterfall_analyzer.h"
#include "ft8/protocol/digital_mode_protocol.h"
#include "recording/mode_workspace.h"

#include <QString>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <type_traits>
#include <vector>

namespace velmo
{

// The window fields of the recording side of the FT8 / FT4 page: the chosen file with its analysis views,
// then one workspace per mode. Plain view state of one window, read and written on the GUI thread only;
// generation counters only ever grow by one.
struct DigitalPageState {
    std::optional<WAVSignalSummary> wavSummary;
    std::optional<std::filesystem::path> wavURL;
    std::optional<WAVWaterfall> waterfall;
    QString waterfallStatus = "Choose a local WAV file to see its waterfall.";
    bool waterfallInProgress = false;
    std::int64_t waterfallGeneration = 0;
    std::optional<WAVSpectrumSnapshot> wavSpectrum;
    std::optional<WAVFrequencyMap> wavFrequencyMap;
    double selectedSpectrumStart = 0.0;
    QString spectrumStatus;
    bool spectrumInProgress = false;
    QString frequencyMapStatus;
    bool frequencyMapInProgress = false;
    QString wavFileName;
    QString wavStatus = "Choose a local WAV file to inspect its audio level.";
    bool wavAnalysisInProgress = false;
    std::int64_t wavAnalysisGeneration = 0;

    ModeWorkspace<FT8RecordingMode> ft8;
    ModeWorkspace<FT4RecordingMode> ft4;

    template <typename Mode> ModeWorkspace<Mode>& workspace()
    {
        if constexpr (std::is_same_v<Mode, FT8RecordingMode>)
            return ft8;
        else
            return ft4;
    }
    template <typename Mode> const ModeWorkspace<Mode>& workspace() const
    {
        return const_cast<DigitalPageState*>(this)->workspace<Mode>();
    }

    // What `read` gives of the mode's workspace, for reads that are the same in both modes.
    template <typename Read> decltype(auto) ofMode(DigitalSlotMode mode, Read&& read) const
    {
        return mode == DigitalSlotMode::ft8 ? read(ft8) : read(ft4);
    }

    // The decoded cycles of the mode's whole-file scan; empty until one was shown.
    const std::vector<LiveDigitalDecodedCycle>& scannedCycles(DigitalSlotMode mode) const
    {
        return mode == DigitalSlotMode::ft8 ? ft8.scan.cycles : ft4.scan.cycles;
    }

    // Whether the chosen file holds one whole transmission of the mode, as its checks and scans need.
    bool holdsTransmission(DigitalSlotMode mode) const
    {
        return wavSummary && wavSummary->durationSeconds >= transmissionSeconds(mode);
    }
};

} // namespace velmo
