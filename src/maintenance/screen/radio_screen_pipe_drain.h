#pragma once

#include <QByteArray>

#include <atomic>
#include <cstddef>
#include <mutex>
#include <thread>

namespace velmo
{

// Reads a child's output pipe on a thread of its own for as long as it is open, so a chatty child
// never stalls on a full pipe; only the last `keepBytes` bytes are kept. The pipe itself stays owned
// by the child process object.
class RadioScreenPipeDrain
{
  public:
    RadioScreenPipeDrain(int fd, size_t keepBytes);
    ~RadioScreenPipeDrain();
    RadioScreenPipeDrain(const RadioScreenPipeDrain&) = delete;
    RadioScreenPipeDrain& operator=(const RadioScreenPipeDrain&) = delete;

    // Takes what is still waiting in the pipe, then stops reading (a descendant of the child that
    // holds the pipe open does not keep it waiting) and joins the thread.
    void finish();
    // The kept bytes; a tail that was cut starts at a whole UTF-8 character.
    QByteArray tail() const;

  private:
    void run(int fd);

    const size_t keepBytes_;
    std::atomic<bool> finishing_ = false;
    mutable std::mutex lock_;
    QByteArray tail_;
    bool cut_ = false;
    std::thread thread_;
};

} // namespace velmo
