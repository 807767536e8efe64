#include "support/ui/clipboard_text.h"

#include "support/ui/bounded_field.h"
#include "support/ui/input_time.h"
#include "support/ui/while_window_answers.h"
#include "support/ui/x_selection_read.h"

#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QWidget>

#include <chrono>

namespace velmo
{

namespace
{

// From the request to the text, whatever the owner sends: as long as Qt waits for one answer.
constexpr std::chrono::milliseconds pasteLimit{5'000};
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

QString pasteWaitSentence()
{
    return QStringLiteral("Pasting: waiting for the program that holds the clipboard. Keys typed meanwhile "
                          "follow the paste.");
}

ClipboardOffer readClipboard(QClipboard::Mode mode, QWidget* field)
{
    using Outcome = ClipboardOffer::Outcome;
    const auto deadline = std::chrono::steady_clock::now() + pasteLimit;
    QClipboard* clipboard = QGuiApplication::clipboard();
    const bool own = mode == QClipboard::Selection ? clipboard->ownsSelection() : clipboard->ownsClipboard();
    if (QGuiApplication::platformName() == QLatin1String("xcb") && !own) {
        const QByteArray display = qgetenv("DISPLAY");
        const QByteArray selection = mode == QClipboard::Selection ? "PRIMARY" : "CLIPBOARD";
        const std::optional<XSelectionText> read = whileWindowAnswers(
            [&](const CancellationFlag& cancel) {
                return readXSelection(display, selection, {deadline, largestRead, &cancel});
            },
            {.field = field, .sentence = pasteWaitSentence()});
        if (!read)
            return {Outcome::cancelled, {}};
        switch (read->outcome) {
        case XSelectionText::Outcome::text:
            if (!read->text.isEmpty())
                return {Outcome::text, read->text, read->cut};
            return {Outcome::noText, {}};
        case XSelectionText::Outcome::noText:
            return {Outcome::noText, {}};
        case XSelectionText::Outcome::noAnswer:
            return {Outcome::noAnswer, {}};
        case XSelectionText::Outcome::cancelled:
            return {Outcome::cancelled, {}};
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

void pasteInto(QWidget* field, QClipboard::Mode mode, const std::function<void(const ClipboardOffer&)>& put)
{
    const quint64 typedAt = InputTime::currentInput();
    const QPointer<QWidget> alive(field);
    const ClipboardOffer offer = readClipboard(mode, field);
    if (!alive)
        return;
    const InputTime::Typed typed(typedAt);
    put(offer);
}

} // namespace velmo
