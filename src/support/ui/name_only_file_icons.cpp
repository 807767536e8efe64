/*
 * Gives a file panel each entry's icon and kind from its name alone: a folder gets Qt's folder
 * icon and the word Folder, and a file gets the type its extension matches. shared makes one
 * instance on its first call and returns it to every caller.
 */
#include "support/ui/name_only_file_icons.h"

#include <QFileInfo>
#include <QIcon>
#include <QMimeDatabase>
#include <QMimeType>

namespace velmo
{

namespace
{
QMimeType byName(const QFileInfo& info)
{
    // MatchExtension keeps the database from opening the file to look at its content.
    return QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
}
} // namespace

QIcon NameOnlyFileIcons::icon(const QFileInfo& info) const
{
    if (info.isDir())
        return QFileIconProvider::icon(QAbstractFileIconProvider::Folder);
    const QMimeType mime = byName(info);
    // First the theme's icon for the exact type, then its generic family's, then Qt's plain file
    // icon.
    QIcon themed = QIcon::fromTheme(mime.iconName());
    if (themed.isNull())
        themed = QIcon::fromTheme(mime.genericIconName());
    return themed.isNull() ? QFileIconProvider::icon(QAbstractFileIconProvider::File) : themed;
}

QString NameOnlyFileIcons::type(const QFileInfo& info) const
{
    if (info.isDir())
        return QStringLiteral("Folder");
    return byName(info).comment();
}

NameOnlyFileIcons* NameOnlyFileIcons::shared()
{
    static auto* provider = new NameOnlyFileIcons;
    return provider;
}

} // namespace velmo
