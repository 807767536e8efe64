#include "support/ui/clipboard_text.h"

#include "support/ui/bounded_field.h"
#include "support/ui/x_selection_read.h"

#include <QGuiApplication>
#include <QMimeData>

namespace velmo
{

namespace
{

// As Qt waits for a clipboard owner.
constexpr std::chrono::milliseconds ownerWait{5'000};
// Far past every field's limit (500 KB at most): a larger offer is read this far, and refused or cut as such.
constexpr qsizetype largestRead = 16 * 1024 * 1024;

} // namespace

std::optional<QString> readClipboardText(QClipboard::Mode mode)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    const bool own = mode == QClipboard::Selection ? clipboard->ownsSelection() : clipboard->ownsClipboard();
    if (QGuiApplication::platformName() == QLatin1String("xcb") && !own) {
        const QByteArray selection = mode == QClipboard::Selection ? "PRIMARY" : "CLIPBOARD";
        const XSelectionText read = whileWindowAnswers(
            [selection] { return readXSelection(qgetenv("DISPLAY"), selection, ownerWait, largestRead); });
        if (read.outcome != XSelectionText::Outcome::unavailable) {
            if (read.outcome == XSelectionText::Outcome::text && !read.text.isEmpty())
                return read.text;
            return std::nullopt;
        }
    }
    const QMimeData* data = clipboard->mimeData(mode);
    if (data == nullptr || !offersText(*data))
        return std::nullopt;
    const QString text = data->text();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace velmo
