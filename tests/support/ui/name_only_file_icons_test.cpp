#include "support/ui/name_only_file_icons.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velmo
{
namespace
{

// A file panel's kinds come from the names alone: a file whose content says otherwise, or that cannot be
// read at all, is told by its name, so listing a folder never reads a file.
TEST(NameOnlyFileIconsTest, AFileIsToldByItsNameNeverByItsContent)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    const struct {
        const char* name;
        QByteArray content;
        QFile::Permissions permissions;
    } files[] = {
        {"contacts.txt", png, QFile::ReadOwner | QFile::WriteOwner},
        {"picture.png", QByteArray("plain words"), QFile::ReadOwner | QFile::WriteOwner},
        {"unreadable.txt", png, QFile::WriteOwner},
    };
    const NameOnlyFileIcons icons;
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        const QString path = dir.filePath(file.name);
        {
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(file.content);
        }
        ASSERT_TRUE(QFile::setPermissions(path, file.permissions));
        const QString byName =
            QMimeDatabase()
                .mimeTypeForFile(QString::fromLatin1(file.name), QMimeDatabase::MatchExtension)
                .comment();
        EXPECT_EQ(icons.type(QFileInfo(path)), byName);
    }
    EXPECT_EQ(icons.type(QFileInfo(dir.path())), QStringLiteral("Folder"));
}

} // namespace
} // namespace velmo
