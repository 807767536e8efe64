/*
 * Gives contacts and their content an equality that ignores how Unicode text is composed, with a
 * hash that agrees with it. Texts compare by NFC form with an ASCII short cut, and times by
 * milliseconds since the epoch. LocalQSOContent normalises a contact's fields and its notes' line
 * breaks before either compares.
 */
#include "logbook/contact/local_qso.h"

#include "logbook/contact/contact_fields.h"
#include "logbook/contact/contact_text_rules.h"

#include <QHash>

namespace velmo
{

namespace
{
// Tests UTF-16 units: any unit of 0x80 or above makes the text non-ASCII. ASCII text is its own
// NFC form, so callers skip normalising it.
bool isAscii(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

QString nfc(const QString& text)
{
    return isAscii(text) ? text : text.normalized(QString::NormalizationForm_C);
}

// An absent text equals only another absent one, so absent and empty differ.
bool sameOptionalText(const std::optional<QString>& a, const std::optional<QString>& b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || sameText(*a, *b);
}

size_t hashOptional(const std::optional<QString>& text, size_t seed)
{
    return text ? qHash(nfc(*text), seed) : seed ^ 0x9e37u;
}

// Time points compare as exact instants: two invalid times are the same non-finite instant.
bool sameInstant(const QDateTime& a, const QDateTime& b)
{
    // An invalid time equals only another invalid time. Valid ones compare by instant, so the same
    // moment given in two time zones is equal.
    if (!a.isValid() || !b.isValid())
        return a.isValid() == b.isValid();
    return a.toMSecsSinceEpoch() == b.toMSecsSinceEpoch();
}

// Every field but the id; a contact and its content have the same field names.
template <typename Record> bool sameDetails(const Record& a, const Record& b)
{
    return sameInstant(a.startedAt, b.startedAt) && a.frequencyHz == b.frequencyHz && a.mode == b.mode &&
           sameText(a.callsign, b.callsign) && sameText(a.sentReport, b.sentReport) &&
           sameText(a.receivedReport, b.receivedReport) && sameText(a.radioModel, b.radioModel) &&
           sameText(a.notes, b.notes) && sameOptionalText(a.originalADIFMode, b.originalADIFMode) &&
           sameOptionalText(a.originalADIFSubmode, b.originalADIFSubmode);
}
} // namespace

bool sameText(const QString& a, const QString& b)
{
    if (a == b)
        return true;
    // Two ASCII texts are their own NFC forms, so once they differ as stored they differ
    // canonically too.
    if (isAscii(a) && isAscii(b))
        return false;
    return a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

bool LocalQSO::operator==(const LocalQSO& other) const
{
    return id == other.id && sameDetails(*this, other);
}

LocalQSOContent::LocalQSOContent(const LocalQSO& given)
{
    const LocalQSO contact = ContactFields::normalised(given);
    startedAt = contact.startedAt;
    callsign = contact.callsign;
    frequencyHz = contact.frequencyHz;
    mode = contact.mode;
    sentReport = contact.sentReport;
    receivedReport = contact.receivedReport;
    radioModel = contact.radioModel;
    notes = ContactTextRules::withLineFeeds(contact.notes);
    originalADIFMode = contact.originalADIFMode;
    originalADIFSubmode = contact.originalADIFSubmode;
}

bool LocalQSOContent::operator==(const LocalQSOContent& other) const
{
    return sameDetails(*this, other);
}

size_t qHash(const LocalQSOContent& content, size_t seed)
{
    // Every part is hashed in the form operator== compares: milliseconds (or -1 when invalid), the
    // mode as its int, and texts in NFC. Equal contents therefore hash alike, as QSet needs.
    size_t h = qHashMulti(seed, content.startedAt.isValid() ? content.startedAt.toMSecsSinceEpoch() : -1,
                          content.frequencyHz, static_cast<int>(content.mode), nfc(content.callsign),
                          nfc(content.sentReport), nfc(content.receivedReport), nfc(content.radioModel),
                          nfc(content.notes));
    h = hashOptional(content.originalADIFMode, h);
    return hashOptional(content.originalADIFSubmode, h);
}

} // namespace velmo
