// The short recording of the receive monitor: at most 15 s of the open input kept in memory, then its level
// and spectrum analysis and its frequency map, each measured in the background. The monitor starts and ends
// it and hands it the audio; its state is published on the main thread.
#pragma once

#include "ft8/audio/pcm16_audio_clip.h"
#include "live/capture/bounded_pcm16_clip_buffer.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <optional>

namespace velmo
{

class ReceiveClipRecorder : public QObject
{
    Q_OBJECT
  public:
    using QObject::QObject;

    // Published state, main thread only.
    bool isRecording() const { return isRecording_; }
    double recordedSeconds() const { return recordedSeconds_; }
    const std::optional<PCM16AudioClip>& capturedClip() const { return capturedClip_; }
    const QString& recordingStatus() const { return recordingStatus_; }
    const std::optional<PCM16ClipAnalysis>& clipAnalysis() const { return clipAnalysis_; }
    bool clipAnalysisInProgress() const { return clipAnalysisInProgress_; }
    const QString& clipAnalysisStatus() const { return clipAnalysisStatus_; }
    const std::optional<PCM16ClipFrequencyMap>& clipFrequencyMap() const { return clipFrequencyMap_; }
    bool clipMapInProgress() const { return clipMapInProgress_; }
    const QString& clipMapStatus() const { return clipMapStatus_; }

    // Starts a recording at the input's rate (0: the input's format cannot give a clip); nothing while one
    // runs or a clip is held.
    void start(std::uint32_t sampleRate);
    void finish();
    void discard();
    void inspect();
    void inspectFrequencyMap();
    // The monitor's 0.2-second step: the recorded length, and the end of a recording that is full.
    void refresh();
    // Audio thread: whole frames of the open input; dropped unless a recording runs.
    void append(const std::uint8_t* bytes, std::size_t byteCount);

  signals:
    void changed();

  private:
    bool isRecording_ = false;
    double recordedSeconds_ = 0;
    std::optional<PCM16AudioClip> capturedClip_;
    QString recordingStatus_ = QStringLiteral("No clip has been recorded.");
    std::optional<PCM16ClipAnalysis> clipAnalysis_;
    bool clipAnalysisInProgress_ = false;
    QString clipAnalysisStatus_;
    std::optional<PCM16ClipFrequencyMap> clipFrequencyMap_;
    bool clipMapInProgress_ = false;
    QString clipMapStatus_;
    // Raised by a discard and by each analysis, so a late result of an earlier one is ignored.
    std::int64_t analysisGeneration_ = 0;
    BoundedPCM16ClipBuffer buffer_;
};

} // namespace velmo
