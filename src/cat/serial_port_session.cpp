#include "cat/serial_port_session.h"

#include "cat/radio_probe_error.h"
#include "support/system_error_text.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace velmo
{

SerialPortSession::SerialPortSession(const QString& path, speed_t speed)
{
    // No following of a link planted at a validated name; no inheritance by child processes.
    fd_ = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd_ < 0)
        throw RadioProbeError::openFailed(systemErrorText(errno));

    if (::ioctl(fd_, TIOCEXCL) != 0) {
        ::close(fd_);
        throw RadioProbeError::configureFailed(QStringLiteral("could not reserve the port for this read"));
    }

    if (::tcgetattr(fd_, &saved_) != 0) {
        const int error = errno;
        ::ioctl(fd_, TIOCNXCL);
        ::close(fd_);
        throw RadioProbeError::configureFailed(systemErrorText(error));
    }

    termios raw = saved_;
    ::cfmakeraw(&raw);
    raw.c_cflag |= CREAD | CLOCAL;
    if (::cfsetispeed(&raw, speed) != 0 || ::cfsetospeed(&raw, speed) != 0 ||
        ::tcsetattr(fd_, TCSANOW, &raw) != 0) {
        const int error = errno;
        ::tcsetattr(fd_, TCSANOW, &saved_);
        ::ioctl(fd_, TIOCNXCL);
        ::close(fd_);
        throw RadioProbeError::configureFailed(systemErrorText(error));
    }
}

SerialPortSession::~SerialPortSession()
{
    // Failures here (a device that went away) cannot be mended; the descriptor is closed regardless.
    ::tcsetattr(fd_, TCSANOW, &saved_);
    ::ioctl(fd_, TIOCNXCL);
    ::close(fd_);
}

} // namespace velmo
