/*
 * Creates the temporary file that an interrupted write of `fileName` would have left in `folder`,
 * at the path DurableFiles gives for it, holding a few bytes, then backdates the file so it looks
 * unchanged since the write was killed.
 */
#pragma once

#include "support/durable_files.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <ctime>
#include <gtest/gtest.h>
#include <utime.h>

namespace velmo::test
{

// What a write of `fileName` into `folder`, killed `hoursAgo`, left there: its temporary, unchanged since.
inline QString leaveKilledWrite(const QString& folder, int hoursAgo = 2,
                                const QString& fileName = QStringLiteral("killed-earlier.txt"))
{
    const QString path = DurableFiles::temporaryPathFor(QDir(folder).filePath(fileName));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        // Failures are recorded without aborting, and the path is still returned.
        ADD_FAILURE() << "could not leave " << path.toStdString();
        return path;
    }
    file.write("half");
    file.close();
    // The default of 2 hours sets the time to now minus 7200 seconds.
    const time_t when = ::time(nullptr) - hoursAgo * 3600;
    // The access and modification times are both set to that moment.
    const utimbuf times{when, when};
    if (::utime(QFile::encodeName(path).constData(), &times) != 0)
        ADD_FAILURE() << "could not age " << path.toStdString();
    return path;
}

} // namespace velmo::test
