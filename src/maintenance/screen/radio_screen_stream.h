#pragma once

#include "maintenance/screen/radio_screen_frame.h"
#include "maintenance/screen/radio_screen_rate.h"
#include "maintenance/screen/radio_screen_session.h"
#include "support/child_process.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace velmo
{

// The programs of a live view. The window always uses the system's own; tests put stand-ins here.
struct RadioScreenPrograms {
    QString ssh = QStringLiteral("/usr/bin/ssh");
    QString nc = QStringLiteral("/usr/bin/nc");
};

// The live view of an X6100's display: ssh runs the screen-stream script on the radio, nc carries the
// frames, and the stream publishes each frame turned upright with its rate, response time and one status
// sentence. One per window, on the GUI thread; changed() follows every change of what it publishes.
class RadioScreenStream : public QObject
{
    Q_OBJECT
  public:
    // `scriptPath`: read the script from this file instead of the application's own resource.
    // `deadlines`: how long a live view waits for the radio (tests shorten them).
    explicit RadioScreenStream(std::optional<QString> scriptPath = std::nullopt,
                               RadioScreenPrograms programs = {}, RadioScreenDeadlines deadlines = {},
                               QObject* parent = nullptr);
    ~RadioScreenStream() override;

    static constexpr const char* initialStatus = "Enter the X6100 address and start the live view.";
    // The script shipped inside the application.
    static QString bundledScriptPath();

    const std::optional<RadioScreenFrame>& frame() const { return frame_; }
    const QString& status() const { return status_; }
    bool isStreaming() const { return isStreaming_; }
    double measuredFPS() const { return measuredFPS_; }
    double frameResponseMilliseconds() const { return frameResponseMilliseconds_; }
    int64_t generation() const { return link_->generation; }
    // The ssh and nc processes of the current live view; 0 when there is none.
    pid_t sshProcessID() const { return process_ ? process_->pid() : 0; }
    pid_t videoProcessID() const { return videoProcess_ ? videoProcess_->pid() : 0; }

    // Starts a live view of the radio at `ipv4` (already trimmed); reports through the status.
    void start(const QString& ipv4);
    // Ends the current live view at once, without waiting for its worker; the frame stays.
    void stop();
    // stop(), then removes the frame.
    void clearFrame();

  signals:
    void changed();

  private:
    void refuse(RadioScreenFailure failure, const QString& detail = {});
    void deliverVideo(int64_t generation, std::shared_ptr<ChildProcess> nc);
    void deliverFrame(int64_t generation, const QImage& upright, uint32_t sequence,
                      double responseMilliseconds);
    void deliverEnd(int64_t generation, const RadioScreenSessionEnd& end);
    RadioScreenSessionDeliveries deliveriesFor(int64_t generation);

    const std::optional<QString> overrideScriptPath_;
    const RadioScreenPrograms programs_;
    const RadioScreenDeadlines deadlines_;
    std::optional<RadioScreenFrame> frame_;
    QString status_ = QString::fromUtf8(initialStatus);
    bool isStreaming_ = false;
    double measuredFPS_ = 0;
    double frameResponseMilliseconds_ = 0;
    std::shared_ptr<ChildProcess> process_;
    std::shared_ptr<ChildProcess> videoProcess_;
    // Holds the generation, the one field the worker reads.
    std::shared_ptr<RadioScreenSessionLink> link_ = std::make_shared<RadioScreenSessionLink>();
    RadioScreenRate::Window window_;
};

} // namespace velmo
