// The window-level half of live receive: the input choice per radio model, Start and Stop live receive,
// the reactions to the monitor (new cycles, a failed start, a stall, a vanished input), one background
// decode at a time with its waiting queue, the history of the last 20 decoded cycles and the diagnostics
// record of each. Pages call these and render `state()`; `changed()` follows every change.
#pragma once

#include "live/capture/audio_input_selection_store.h"
#include "live/capture/receive_audio_monitor.h"
#include "live/live_receive_state.h"

#include <QByteArray>
#include <QObject>
#include <functional>

namespace velmo
{

// Decodes one captured cycle, given the already published result of the same slot when there is one.
// Slow; runs off the main thread. Throws on failure; what() is the operator's sentence.
using LiveCycleDecode = std::function<LiveDigitalDecodedCycle(const LiveDigitalCapturedCycle& cycle,
                                                              const LiveDigitalDecodedCycle* previous)>;
// Where a diagnostics record goes: (compact JSON object, channel).
using LiveDiagnosticsSink = std::function<void(const QByteArray& record, const QString& channel)>;

struct LiveReceiveServices {
    AudioInputSelectionStore selectionStore;
    LiveCycleDecode decode;
    LiveDiagnosticsSink diagnostics;
    std::function<std::vector<AudioInputDevice>()> discoverInputs;
};

class LiveReceiveController : public QObject
{
    Q_OBJECT
  public:
    // Loads the input choice of `selectedModel`.
    LiveReceiveController(LiveReceiveServices services, const QString& selectedModel,
                          QObject* parent = nullptr);

    LiveReceiveState& state() { return state_; }
    const LiveReceiveState& state() const { return state_; }
    AudioInputSelectionStore& selectionStore() { return services_.selectionStore; }

    // The window's monitor, created with the window's long-lived objects.
    void attachMonitor(ReceiveAudioMonitor* monitor);
    ReceiveAudioMonitor* monitor() const { return monitor_; }

    // The FT8 / FT4 page: its handlers on the monitor live while the page is shown.
    void pageAppeared();
    void pageDisappeared();

    // The listed input whose uid is the chosen one; none when the list does not hold it.
    std::optional<AudioInputDevice> selectedInput() const;
    void refreshInputs();

    void startLiveReceive();
    void stopLiveReceive();
    // Starts the cycle's decode, or lets it wait while another decode runs.
    void processLiveCapturedCycle(const LiveDigitalCapturedCycle& cycle);

    // Reactions to the monitor, each given the property's new value.
    void handleLiveCycleSequence();
    void handleIsStarting(bool starting);
    void handleCaptureStalled(bool stalled);
    void handleCaptureDisconnected(bool disconnected);

    // The radio model changed: capture stops, the clip goes, and the new model's input choice loads. The
    // window redraws once after all its model-change steps, so this announces nothing itself.
    void selectModel(const QString& model);

    // Another window or process stored another input for the model: shown and used from the next start.
    // A capture running on this window's input keeps it; the picker then shows what it captures from.
    void followStoredInputChoice(const QString& model);

    // The "capture-slot-decoded" record of one decoded cycle, compact JSON.
    static QByteArray decodedRecord(const LiveDigitalDecodedCycle& cycle);

  signals:
    void changed();

  private:
    struct DecodeOutcome {
        std::optional<LiveDigitalDecodedCycle> cycle;
        QString error;
    };

    void resetPipeline();
    void endCaptureAfterFault(const QString& sentence);
    // Applies a decode that is still current.
    void publish(DecodeOutcome outcome);
    void appendToHistory(LiveDigitalDecodedCycle cycle);

    LiveReceiveServices services_;
    LiveReceiveState state_;
    ReceiveAudioMonitor* monitor_ = nullptr;
    std::vector<QMetaObject::Connection> pageConnections_;
};

} // namespace velmo
