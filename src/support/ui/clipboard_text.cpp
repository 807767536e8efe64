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
    ClipboardOffer offer = readClipboard(mode);
    if (offer.outcome != ClipboardOffer::Outcome::text)
        return std::nullopt;
    return std::move(offer.text);
}

ClipboardOffer readClipboard(QClipboard::Mode mode)
{
    using Outcome = ClipboardOffer::Outcome;
    QClipboard* clipboard = QGuiApplication::clipboard();
    const bool own = mode == QClipboard::Selection ? clipboard->ownsSelection() : clipboard->ownsClipboard();
    if (QGuiApplication::platformName() == QLatin1String("xcb") && !own) {
        const QByteArray selection = mode == QClipboard::Selection ? "PRIMARY" : "CLIPBOARD";
        const XSelectionText read = whileWindowAnswers(
            [selection] { return readXSelection(qgetenv("DISPLAY"), selection, ownerWait, largestRead); });
        switch (read.outcome) {
        case XSelectionText::Outcome::text:
            if (!read.text.isEmpty())
                return {Outcome::text, read.text};
            return {Outcome::noText, {}};
        case XSelectionText::Outcome::noText:
            return {Outcome::noText, {}};
        case XSelectionText::Outcome::noAnswer:
            return {Outcome::noAnswer, {}};
        case XSelectionText::Outcome::unavailable:
            break;
        }
    }
    const QMimeData* data = clipboard->mimeData(mode);
    if (data == nullptr || !offersText(*data))
        return {Outcome::noText, {}};
    const QString text = data->text();
    return text.isEmpty() ? ClipboardOffer{Outcome::noText, {}} : ClipboardOffer{Outcome::text, text};
}

} // namespace velmo
