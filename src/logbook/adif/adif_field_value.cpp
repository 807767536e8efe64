#include "logbook/adif/adif_field_value.h"

#include "logbook/adif/adif_export.h"
#include "logbook/contact/contact_fields.h"
#include "logbook/contact/contact_text_rules.h"
#include "support/graphemes.h"
#include "support/text_bounds.h"

#include <QHash>

#include <algorithm>

namespace velmo
{

namespace
{
// The longest MHz text a frequency may have once its leading zeros are dropped: "9999.999999".
constexpr qsizetype longestFrequency = 11;
constexpr qsizetype longestMode = ContactFields::row(ContactField::mode).maximumCharacters;

const QHash<QString, ADIFFieldLimit>& fieldLimits()
{
    static const QHash<QString, ADIFFieldLimit> table = [] {
        QHash<QString, ADIFFieldLimit> limits{
            {ContactFields::startDateName, {8, false, false, false}},
            {ContactFields::startTimeName, {6, false, false, false}},
            {ContactFields::frequencyName, {longestFrequency, true, true, false}},
        };
        for (const ContactFieldRow& row : ContactFields::rows)
            limits.insert(row.adiName, {row.maximumCharacters, row.trimmed, false,
                                        row.check == ContactFieldCheck::freeText});
        return limits;
    }();
    return table;
}

bool asciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}
} // namespace

ADIFFieldLimit ADIFFieldLimits::of(const QString& fieldName)
{
    // This program's own fields are compared as they stand; none of them is longer than an imported mode.
    return fieldLimits().value(fieldName, ADIFFieldLimit{longestMode, false, false, false});
}

ADIFFieldValue::ADIFFieldValue(ADIFFieldLimit limit) : limit_(limit), checkAt_(limit.maximumCharacters + 2) {}

void ADIFFieldValue::noteControls(QStringView piece)
{
    if (control_)
        return;
    if (!limit_.trimmed || limit_.controlsAsTyped) {
        control_ = ContactTextRules::hasControlCharacter(piece);
        return;
    }
    for (const QChar c : piece) {
        const bool controlCharacter = ContactTextRules::isControlCharacter(c.unicode());
        if (c.isSpace()) {
            controlInSpace_ = controlInSpace_ || (controlCharacter && textMet_);
            continue;
        }
        if (controlCharacter || controlInSpace_) {
            control_ = true;
            return;
        }
        textMet_ = true;
    }
}

void ADIFFieldValue::append(QStringView piece)
{
    noteControls(piece);
    if (over_) {
        findBeyond(piece);
        return;
    }
    if (limit_.trimmed && !started_) {
        const auto first = std::find_if(piece.begin(), piece.end(), [](QChar c) { return !c.isSpace(); });
        piece = piece.sliced(first - piece.begin());
        started_ = !piece.isEmpty();
    }
    if (limit_.leadingZeros && !zerosEnded_ && (started_ || !limit_.trimmed)) {
        const auto first = std::find_if(piece.begin(), piece.end(), [](QChar c) { return c != u'0'; });
        zeroSkipped_ = zeroSkipped_ || first != piece.begin();
        piece = piece.sliced(first - piece.begin());
        if (!piece.isEmpty()) {
            zerosEnded_ = true;
            // "007" reads as "7", but "0.5" and a lone "0" keep one zero.
            if (zeroSkipped_ && !asciiDigit(piece.front()))
                kept_ += u'0';
        }
    }
    // Past the code-unit bound the value is refused whatever follows: no more than one unit over is kept.
    const qsizetype room = TextBounds::codeUnitBound(limit_.maximumCharacters) + 1 - kept_.size();
    const bool overflow = piece.size() > room;
    kept_ += overflow ? piece.first(room) : piece;
    if (kept_.size() >= checkAt_ || overflow)
        cutAtLimit();
    if (overflow) {
        // After what the cut left of the kept text, in value order.
        findBeyond(piece.sliced(room));
        over_ = true;
    }
}

void ADIFFieldValue::findBeyond(QStringView rest)
{
    if (!limit_.trimmed || !beyond_.isNull())
        return;
    const auto found = std::find_if(rest.begin(), rest.end(), [](QChar c) { return !c.isSpace(); });
    if (found != rest.end())
        beyond_ = *found;
}

void ADIFFieldValue::cutAtLimit()
{
    // Counted again only each time the kept text has doubled, so a long value is counted in linear time.
    // Two characters past the limit show that the one after the limit is whole.
    const qsizetype limit = limit_.maximumCharacters;
    if (graphemeCount(kept_) < limit + 2) {
        checkAt_ = kept_.size() * 2;
        return;
    }
    const QString head = graphemePrefix(kept_, limit + 1);
    findBeyond(QStringView(kept_).sliced(head.size()));
    kept_ = head;
    kept_.squeeze();
    over_ = true;
}

QString ADIFFieldValue::text() const
{
    if (limit_.leadingZeros && zeroSkipped_ && !zerosEnded_)
        return kept_ + u'0';
    // The kept text starts with a non-space character; one more at its end keeps it over the limit once
    // trimmed, as the whole value is.
    if (over_ && !beyond_.isNull())
        return kept_ + beyond_;
    return kept_;
}

} // namespace velmo
