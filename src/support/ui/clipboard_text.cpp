#include "support/ui/clipboard_text.h"

#include "support/ui/bounded_field.h"
#include "support/ui/input_time.h"
#include "support/ui/while_window_answers.h"
#include "support/ui/x_selection_read.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <atomic>

namespace velmo
{

namespace
{

std::atomic<PasteClock> pasteClock{&std::chrono::steady_clock::now};

std::chrono::steady_clock::time_point pasteNow()
{
    return pasteClock.load()();
}

// The last read of another program's offer on each clipboard: from when the input that asked for it was
// typed to its end (on InputTime's clock), the field it was for, and what it brought. What asks to join it
// comes at once (keys held during it, played back as it ends; a bus paste that waited its turn), so what it
// brought, up to 16 MB, is let go a moment later.
struct LastRead {
    qint64 askedAt = 0;
    qint64 endedAt = 0;
    QPointer<QWidget> field;
    std::optional<ClipboardOffer> offer;
    quint64 serial = 0;
};
constexpr std::chrono::seconds joinsWithin{1};

LastRead& lastRead(QClipboard::Mode mode)
{
    static LastRead reads[2];
    return reads[mode == QClipboard::Selection ? 1 : 0];
}

ClipboardOffer throughQt(QClipboard::Mode mode)
{
    using Outcome = ClipboardOffer::Outcome;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(mode);
    if (data == nullptr || !offersText(*data))
        return {Outcome::noText, {}};
    const QString text = data->text();
    return text.isEmpty() ? ClipboardOffer{Outcome::noText, {}} : ClipboardOffer{Outcome::text, text};
}

ClipboardOffer fromX(std::optional<XSelectionText> read, QClipboard::Mode mode)
{
    using Outcome = ClipboardOffer::Outcome;
    if (!read)
        return {Outcome::cancelled, {}};
    switch (read->outcome) {
    case XSelectionText::Outcome::text:
        if (!read->text.isEmpty())
            return {Outcome::text, std::move(read->text), read->cut};
        return {Outcome::noText, {}};
    case XSelectionText::Outcome::noText:
        return {Outcome::noText, {}};
    case XSelectionText::Outcome::noAnswer:
        return {Outcome::noAnswer, {}};
    case XSelectionText::Outcome::unfinished:
        return {Outcome::unfinished, {}};
    case XSelectionText::Outcome::cancelled:
        return {Outcome::cancelled, {}};
    case XSelectionText::Outcome::unavailable:
        break;
    }
    return throughQt(mode);
}

// Reads the clipboard for a paste asked for at `askedAt` and hands what came to `use` on the window's thread
// while the wait's sentence still stands; `joined`: what an earlier read brought, which the paste joined.
void readFor(QClipboard::Mode mode, QWidget* field, qint64 askedAt,
             const std::function<void(const ClipboardOffer&, const LastRead* joined)>& use)
{
    LastRead& last = lastRead(mode);
    if (last.offer && askedAt >= last.askedAt && askedAt <= last.endedAt) {
        const LastRead joined = last;
        use(*joined.offer, &joined);
        return;
    }
    const auto deadline = pasteNow() + pasteLimit;
    QClipboard* clipboard = QGuiApplication::clipboard();
    const bool own = mode == QClipboard::Selection ? clipboard->ownsSelection() : clipboard->ownsClipboard();
    if (QGuiApplication::platformName() != QLatin1String("xcb") || own) {
        use(throughQt(mode), nullptr);
        return;
    }
    const QByteArray display = qgetenv("DISPLAY");
    const QByteArray selection = mode == QClipboard::Selection ? "PRIMARY" : "CLIPBOARD";
    std::optional<XSelectionText> read;
    const QPointer<QWidget> alive(field);
    runWhileWindowAnswers(
        [&](const CancellationFlag& cancel) {
            read =
                readXSelection(display, selection, {deadline, pasteLargestRead, &cancel, pasteClock.load()});
        },
        {.field = field, .sentence = pasteWaitSentence()},
        [&](bool finished) {
            const ClipboardOffer offer = fromX(finished ? std::move(read) : std::nullopt, mode);
            if (offer.outcome != ClipboardOffer::Outcome::cancelled) {
                last = {askedAt, InputTime::now(), alive, offer, last.serial + 1};
                QTimer::singleShot(joinsWithin, QCoreApplication::instance(), [&last, serial = last.serial] {
                    if (last.serial == serial)
                        last.offer.reset();
                });
            }
            use(offer, nullptr);
        });
}

} // namespace

void keepPastesBy(PasteClock clock)
{
    pasteClock = clock != nullptr ? clock : &std::chrono::steady_clock::now;
}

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
    ClipboardOffer got;
    readFor(mode, field, InputTime::now(),
            [&](const ClipboardOffer& offer, const LastRead*) { got = offer; });
    return got;
}

void pasteInto(QWidget* field, QClipboard::Mode mode, const std::function<void(const ClipboardOffer&)>& put,
               std::optional<qint64> askedAt)
{
    const qint64 typedAt = askedAt.value_or(InputTime::currentInput());
    const QPointer<QWidget> alive(field);
    readFor(mode, field, typedAt != 0 ? typedAt : InputTime::now(),
            [&](const ClipboardOffer& offer, const LastRead* joined) {
                if (!alive)
                    return;
                // The field already says why nothing came of the paste this one joined.
                if (joined != nullptr && joined->field == field &&
                    offer.outcome != ClipboardOffer::Outcome::text)
                    return;
                const InputTime::Typed typed(typedAt);
                put(offer);
            });
}

} // namespace velmo
