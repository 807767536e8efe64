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
// read at all, is told by its name, so listing a folder never reads a file. A name the toolkit's own types
// know by their extension alone would be told the same way by content too; the names no type claims (an
// ADI log, a name with no extension) are those only a look at the content could change.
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
        {"own.adi", png, QFile::ReadOwner | QFile::WriteOwner},
        {"contacts", png, QFile::ReadOwner | QFile::WriteOwner},
    };
    const QString pngKind = QMimeDatabase().mimeTypeForName(QStringLiteral("image/png")).comment();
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
        if (!QByteArray(file.name).endsWith(".png")) {
            EXPECT_NE(icons.type(QFileInfo(path)), pngKind);
        }
    }
    EXPECT_EQ(icons.type(QFileInfo(dir.path())), QStringLiteral("Folder"));
}

} // namespace
} // namespace velmo
