#include "support/ui/copied_text.h"

#include "support/isolated_text.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace velmo
{

namespace
{

// Whether the data on the clipboard in `mode` is this process's own. Reading another program's asks it, and
// an owner that answered once and left can take the data with it; a platform with no clipboard shared with
// other programs keeps it in this process.
bool ownData(const QClipboard* clipboard, QClipboard::Mode mode)
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return true;
    return mode == QClipboard::Clipboard ? clipboard->ownsClipboard() : clipboard->ownsSelection();
}

void putBackAsShown(QClipboard::Mode mode)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!ownData(clipboard, mode))
        return;
    const QMimeData* data = clipboard->mimeData(mode);
    if (data == nullptr || !data->hasText())
        return;
    const QString text = data->text();
    const QString shown = withoutIsolates(text);
    if (shown == text)
        return;
    // The copy without the marks tells this again and is left as it is.
    auto* copy = new QMimeData;
    copy->setText(shown);
    if (data->hasHtml())
        copy->setHtml(withoutIsolates(data->html()));
    clipboard->setMimeData(copy, mode);
}

} // namespace

void keepCopiesAsShown()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QObject::connect(QGuiApplication::clipboard(), &QClipboard::changed, QGuiApplication::clipboard(),
                     &putBackAsShown);
}

} // namespace velmo
