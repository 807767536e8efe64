// A folder whose file system has no room left, for tests of what a save does on a full disk.
//
// Where the test may mount (root), a small tmpfs is mounted over a temporary folder and filled to the brim:
// writes fail with ENOSPC. Elsewhere (CI without mount rights), or with VELMO_TEST_NO_MOUNT set, the
// process's file-size limit stands in: a write that would grow a file a few bytes past the largest file in
// the folder fails with EFBIG, after writing what fits, as on a disk that fills up mid-write.
#pragma once

#include "common/qt_printers.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtGlobal>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

namespace velmo::test
{

class FullFileSystem
{
  public:
    FullFileSystem()
    {
        if (qEnvironmentVariableIsEmpty("VELMO_TEST_NO_MOUNT"))
            mounted_ = ::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs",
                               MS_NOSUID | MS_NODEV, "size=256k,mode=0700") == 0;
    }
    ~FullFileSystem()
    {
        release();
        if (mounted_)
            ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
    }
    FullFileSystem(const FullFileSystem&) = delete;
    FullFileSystem& operator=(const FullFileSystem&) = delete;

    bool valid() const { return dir_.isValid(); }
    // Writes fail for want of room (ENOSPC), not at a file-size limit standing in for it.
    bool noRoomLeft() const { return mounted_; }
    QString path(const QString& name) const { return dir_.filePath(name); }

    // Writes a file while there is still room (the earlier file a failed save must leave as it was).
    bool put(const QString& name, const QByteArray& bytes) const
    {
        QFile file(path(name));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

    // From here on writes into the folder fail.
    void fill()
    {
        if (mounted_) {
            const int fd =
                ::open(QFile::encodeName(path(fillerName)).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
            const QByteArray chunk(4096, 'f');
            while (fd >= 0 && ::write(fd, chunk.constData(), size_t(chunk.size())) > 0) {
            }
            if (fd >= 0)
                ::close(fd);
            return;
        }
        qint64 largest = 0;
        QDirIterator walk(dir_.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (walk.hasNext()) {
            walk.next();
            largest = qMax(largest, walk.fileInfo().size());
        }
        ::getrlimit(RLIMIT_FSIZE, &savedLimit_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN); // else the signal ends the process
        rlimit limit = savedLimit_;
        limit.rlim_cur = rlim_t(largest + slackBytes);
        limited_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }

    // Gives the room back.
    void release()
    {
        if (mounted_)
            QFile::remove(path(fillerName));
        if (limited_) {
            ::setrlimit(RLIMIT_FSIZE, &savedLimit_);
            std::signal(SIGXFSZ, previousHandler_);
            limited_ = false;
        }
    }

    // The system's words for the failure the writes meet.
    QString reason() const { return qt_error_string(mounted_ ? ENOSPC : EFBIG); }
    // The program's words for it after "Could not save …: " (DurableFiles::WriteFailure::cause): a disk with
    // no room is named so, the file-size limit standing in for it in the system's words.
    QString cause() const { return mounted_ ? QStringLiteral("the disk is full.") : reason(); }

  private:
    static constexpr const char* fillerName = "filler";
    static constexpr qint64 slackBytes = 16;
    QTemporaryDir dir_;
    bool mounted_ = false;
    bool limited_ = false;
    rlimit savedLimit_{};
    void (*previousHandler_)(int) = SIG_DFL;
};

} // namespace velmo::test
