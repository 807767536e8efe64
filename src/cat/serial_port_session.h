#pragma once

#include <QString>
#include <termios.h>

namespace velmo
{

// The probe's hold on a serial device: opened non-blocking, reserved exclusively, made raw at the
// given speed. The destructor puts the saved attributes back, releases the reservation and closes,
// in that order, on every way out. Throws RadioProbeError when any step fails, leaving nothing behind.
class SerialPortSession
{
  public:
    SerialPortSession(const QString& path, speed_t speed);
    ~SerialPortSession();
    SerialPortSession(const SerialPortSession&) = delete;
    SerialPortSession& operator=(const SerialPortSession&) = delete;

    int descriptor() const { return fd_; }

  private:
    int fd_ = -1;
    termios saved_{};
};

} // namespace velmo
