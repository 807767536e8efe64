// The FT8 / FT4 page's live-receive handlers outside the live cycle driver: the window's input choice (the
// binding both input pickers write), refreshing the input list, saving the held clip, and the page's
// appear, 0.2-second tick and leave handlers. Main thread only.
#pragma once

#include "ft8/audio/pcm16_audio_clip.h"
#include "ft8/audio/wav_frequency_map.h"
#include "live/clock/mac_clock_check.h"
#include "live/live_receive_controller.h"
#include "support/press_action.h"
#include "support/settings_action.h"

#include <QObject>
#include <QString>
#include <functional>
#include <vector>

namespace velmo
{

// One entry of the input pickers: its title and the uid it stands for (empty: no input).
struct AudioInputChoice {
    QString title;
    QString uid;

    bool operator==(const AudioInputChoice&) const = default;
};

// A sentence of the card with its colour.
struct AudioCardNote {
    QString text;
    bool orange = false;
};

namespace AudioCardText
{
// "No input selected", the listed inputs, then the unavailable entry of a saved input that is not listed.
std::vector<AudioInputChoice> inputChoices(const LiveReceiveState& state);
AudioCardNote selectionNote(const LiveReceiveState& state);
// "Average level: -12 dBFS": the level with its fraction dropped.
QString averageLevel(float levelDBFS);
QString savedClip(double durationSeconds, const QString& fileName);
QString recordedSeconds(double seconds);
// The clip analysis and frequency map lines.
QString analysisLine(const PCM16ClipAnalysis& analysis);
AudioCardNote fullScaleLine(const PCM16ClipAnalysis& analysis);
QString strongestLine(const WAVSpectrumSnapshot& spectrum);
QString mapEndLine(const PCM16ClipFrequencyMap& map);
QString mapSectionsLine(const PCM16ClipFrequencyMap& map);
} // namespace AudioCardText

class AudioCardController : public QObject
{
    Q_OBJECT
  public:
    AudioCardController(LiveReceiveController& live, MacClockCheck& clock,
                        std::function<QString()> selectedRadioModel, std::function<double()> wallNow = {},
                        QObject* parent = nullptr);

    // Writing the input binding: every write, also of the same uid, resets live receive and the clip.
    void chooseInput(const QString& uid);
    void refreshInputs();
    // Plain level monitoring of the selected input, without live cycles.
    void startAudioInput();
    void stopAudioInput();
    void recordClip();
    void discardClip();
    // Save WAV clip… pressed on `control`: the panel, then the write. A press while the last one is still
    // asked or written starts nothing and says so.
    void saveAudioClip(const QObject* control = nullptr);
    const PressAction& clipSave() const { return clipSave_; }

    void pageAppeared();
    void tick();
    void pageLeft();

  signals:
    void changed();

  private:
    LiveReceiveController& live_;
    MacClockCheck& clock_;
    std::function<QString()> selectedRadioModel_;
    std::function<double()> wallNow_;
    // The input choice's write: every choice queued in order, so the last one is stored and a quit waits for
    // it.
    SettingsAction inputWrite_{this};
    PressAction clipSave_{this, QStringLiteral("The save of the WAV clip is still under way.")};
};

} // namespace velmo
