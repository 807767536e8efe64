// The icons and kinds a file panel shows for its files, judged by name alone.
#pragma once

#include <QFileIconProvider>

namespace velmo
{

// Qt's own provider reads the start of every file a panel lists, on the window's thread, to tell its kind:
// one file on a disk that hangs then holds the window. This one goes by the name (and whether it is a
// folder), never by the content.
class NameOnlyFileIcons : public QFileIconProvider
{
  public:
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;
    using QFileIconProvider::icon;

    // The one the panels share: a provider is not owned by the panel it is given to.
    static NameOnlyFileIcons* shared();
};

} // namespace velmo
