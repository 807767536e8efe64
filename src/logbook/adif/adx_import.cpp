#include "logbook/adif/adx_import.h"

#include "logbook/adif/adif_contact_fields.h"
#include "logbook/adif/adif_export.h"
#include "logbook/adif/adif_field_value.h"
#include "logbook/adif/xml_token_pieces.h"
#include "logbook/contact/contact_fields.h"
#include "logbook/contact/contact_text_rules.h"
#include "logbook/file/local_logbook_store.h"
#include "support/hex_digit.h"
#include "support/utf8_bytes.h"

#include <QSet>
#include <QStringDecoder>
#include <QXmlStreamReader>

namespace velmo
{

namespace
{
using AdxKind = ADXImportError::Kind;

// The elements read as fields, each by the name the record's field table uses (NOTES for NOTES_INTL, both of
// which give the notes).
const QHash<QString, QString>& recognizedElements()
{
    static const QHash<QString, QString> names = [] {
        QHash<QString, QString> table;
        for (const QString name :
             {ContactFields::startDateName, ContactFields::startTimeName, ContactFields::frequencyName})
            table.insert(name, name);
        for (const ContactFieldRow& row : ContactFields::rows) {
            table.insert(row.adiName, row.adiName);
            table.insert(row.adxName, row.adiName);
        }
        return table;
    }();
    return names;
}

const QString& notesName()
{
    static const QString name = ContactFields::row(ContactField::notes).adiName;
    return name;
}

// An APP element of this program's own: the field's name in a record's field table.
std::optional<QString> ourApplicationField(const QXmlStreamAttributes& attributes)
{
    QHash<QString, QString> upper;
    for (const QXmlStreamAttribute& attribute : attributes) {
        const QString name = attribute.name().toString().toUpper();
        if (upper.contains(name))
            return std::nullopt;
        upper.insert(name, attribute.value().toString().toUpper());
    }
    if (upper.value(QStringLiteral("PROGRAMID")) != ADIFNames::programID.toUpper() ||
        upper.value(QStringLiteral("TYPE")) != u"S")
        return std::nullopt;
    for (const ADIFApplicationField& field : ADIFNames::applicationFields)
        if (upper.value(QStringLiteral("FIELDNAME")) == field.adxFieldName)
            return field.adiName;
    return std::nullopt;
}

// A file's bytes in pieces that end on a character boundary, so that no piece splits a UTF-8 sequence.
class UTF8Pieces
{
  public:
    UTF8Pieces(const QByteArray& data, qsizetype pieceBytes)
        : data_(data), pieceBytes_(std::max<qsizetype>(pieceBytes, 4))
    {
    }
    bool more() const { return next_ < data_.size(); }
    QByteArrayView next()
    {
        qsizetype end = std::min(data_.size(), next_ + pieceBytes_);
        // Back to the start of the character the piece would cut (a continuation byte is 10xxxxxx).
        for (int back = 0; back < 3 && end < data_.size() && utf8ContinuationByte(data_[end]); ++back)
            --end;
        const QByteArrayView piece(data_.constData() + next_, end - next_);
        next_ = end;
        return piece;
    }

  private:
    const QByteArray& data_;
    const qsizetype pieceBytes_;
    qsizetype next_ = 0;
};

// A character cut short at the very end leaves the decoder waiting for the rest, which it never tells as an
// error.
bool endsWithWholeCharacter(const QByteArray& data)
{
    qsizetype lead = data.size() - 1;
    while (lead >= 0 && data.size() - lead <= 4 && utf8ContinuationByte(data[lead]))
        --lead;
    if (lead < 0)
        return true; // no lead byte: the decoder tells those as errors
    return data.size() - lead >= utf8SequenceLength(data[lead]);
}

// The whole file is UTF-8 and holds no document type or entity declaration, in any letter case, anywhere.
bool acceptableText(const QByteArray& data, qsizetype pieceBytes)
{
    if (!endsWithWholeCharacter(data))
        return false;
    QStringDecoder decoder(QStringDecoder::Utf8);
    UTF8Pieces pieces(data, pieceBytes);
    QString carried; // the end of the previous piece, for a declaration cut in two
    while (pieces.more()) {
        const QString text = carried + decoder.decode(pieces.next());
        if (decoder.hasError())
            return false;
        if (text.contains(u"<!DOCTYPE", Qt::CaseInsensitive) ||
            text.contains(u"<!ENTITY", Qt::CaseInsensitive))
            return false;
        carried = text.right(8);
    }
    return true;
}

int digitValue(char16_t c, int base)
{
    if (base == 16)
        return c < 0x80 ? hexDigitValue(char(c)) : -1;
    return c >= u'0' && c <= u'9' ? c - u'0' : -1;
}

// A character XML refuses in text, raw or as a character reference: a C0 control other than TAB, LF and CR,
// or one no file can carry (U+FFFE, U+FFFF, half of a surrogate pair, the last only by reference). The XML
// reader tells only that the document is malformed.
enum class Refused { none, control, unwritable };

Refused refusedAs(char32_t c)
{
    if (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r')
        return Refused::control;
    if (c == 0xfffe || c == 0xffff || (c >= 0xd800 && c <= 0xdfff))
        return Refused::unwritable;
    return Refused::none;
}

Refused characterXMLRefuses(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Text read from UTF-8 holds no half pair of its own; one whole pair is a character XML takes.
        if (text[i].isSurrogate())
            continue;
        if (const Refused refused = refusedAs(text[i].unicode()); refused != Refused::none)
            return refused;
        if (text[i] != u'&' || i + 2 >= text.size() || text[i + 1] != u'#')
            continue;
        const bool hex = text[i + 2] == u'x';
        qsizetype at = i + (hex ? 3 : 2);
        char32_t value = 0;
        int digits = 0;
        for (; at < text.size() && digits < 8; ++at, ++digits) {
            const int digit = digitValue(text[at].unicode(), hex ? 16 : 10);
            if (digit < 0)
                break;
            value = value * (hex ? 16 : 10) + char32_t(digit);
        }
        if (digits > 0 && at < text.size() && text[at] == u';') {
            if (const Refused refused = refusedAs(value); refused != Refused::none)
                return refused;
        }
    }
    return Refused::none;
}

// The whole file as one piece: the reading the pieces are checked against.
class OnePiece
{
  public:
    explicit OnePiece(const QByteArray& data) : data_(data) {}
    bool more() const { return !given_; }
    QByteArrayView next()
    {
        given_ = true;
        return data_;
    }

  private:
    const QByteArray& data_;
    bool given_ = false;
};

// Walks the document as a small state machine; the first error stops it.
class ADXRecordParser
{
  public:
    // The XML reader is fed the file piece by piece as it asks for more, so it never holds the whole file
    // as text.
    template <typename Pieces> std::variant<ADIFImportPreview, ADXImportError> run(Pieces& pieces)
    {
        QXmlStreamReader reader;
        reader.setNamespaceProcessing(true);
        QStringDecoder decoder(QStringDecoder::Utf8);
        // Text, not bytes: the reader then takes it as UTF-8 whatever the XML declaration names. The piece's
        // bytes are let go before the reader copies the text, so a long token is held once less.
        auto feed = [&] {
            pieceStart_ += piece_.size();
            piece_ = decoder.decode(pieces.next());
            reader.addData(piece_);
        };
        feed();
        while (!error_) {
            if (reader.atEnd()) {
                // At the end of a piece the reader waits for more, or, after the root, tells the document's
                // end; given more it reads on in both cases, so what follows the root is judged as in a file
                // read whole.
                const bool waiting =
                    !reader.hasError() || reader.error() == QXmlStreamReader::PrematureEndOfDocumentError;
                if (!waiting || !pieces.more())
                    break;
                feed();
            }
            const QXmlStreamReader::TokenType token = reader.readNext();
            // Where the text after the last markup starts. A text the pieces cut (by an empty comment) never
            // holds a character XML refuses, so the text around such a character starts alike in each
            // reading.
            if (token != QXmlStreamReader::Characters && token != QXmlStreamReader::Invalid)
                textStart_ = reader.characterOffset();
            switch (token) {
            case QXmlStreamReader::StartElement:
                startElement(reader.name().toString().toUpper(), reader.attributes());
                break;
            case QXmlStreamReader::EndElement:
                endElement(reader.name().toString().toUpper());
                break;
            case QXmlStreamReader::Characters:
                if (reader.isCDATA())
                    malformed();
                else
                    characters(reader.text());
                break;
            case QXmlStreamReader::DTD:
            case QXmlStreamReader::EntityReference:
                malformed();
                break;
            default:
                break; // comments, processing instructions, document start and end
            }
        }
        if (!error_ && (reader.hasError() || !completed_))
            malformed(reader.hasError() ? refusedCharacterInField(reader.characterOffset()) : Refused::none);
        if (error_)
            return *error_;
        if (contacts_.isEmpty())
            return ADXImportError{AdxKind::noRecords};
        ADIFImportPreview preview{contacts_, {}};
        ignored_.describe(preview);
        return preview;
    }

  private:
    void fail(AdxKind kind, qint64 number = 0, const QString& detail = {})
    {
        if (!error_)
            error_ = ADXImportError{kind, number, detail};
    }

    bool inRecord() const { return path_.size() == 3 && path_[1] == u"RECORDS" && path_[2] == u"RECORD"; }

    // Malformed where it stands: inside a record, the record (and the field, inside one) is named.
    // `field`: the field element where the fault lies, when it is not yet on the path.
    void malformed(Refused refused = Refused::none, const QString& field = {})
    {
        if (path_.size() < 3 || path_[1] != u"RECORDS")
            return fail(AdxKind::malformed);
        const QString name = !field.isEmpty()   ? field
                             : path_.size() < 4 ? QString()
                             : fieldName_       ? shownName_
                                                : path_[3];
        QString detail = refused == Refused::control ? QStringLiteral("control character")
                         : refused == Refused::unwritable
                             ? QStringLiteral("character no file can carry")
                             : QStringLiteral("XML or record structure is malformed");
        if (!name.isEmpty())
            detail += QStringLiteral(" in ") + name;
        fail(AdxKind::invalidRecord, contacts_.size() + 1, detail);
    }

    // The XML reader stopped at `offset` inside a field's text on a character XML refuses there. Only the
    // field's text around the offset is looked at (a reference is refused once read whole), never what
    // follows the text: the pieces never cut a text holding such a character, so each reading sees the same.
    Refused refusedCharacterInField(qint64 offset) const
    {
        if (path_.size() != 4)
            return Refused::none;
        // Stopped past the field's text (in markup after it, a CDATA section unended): not the text's fault.
        const qsizetype textStart = std::clamp<qint64>(textStart_ - pieceStart_, 0, piece_.size());
        const qsizetype stop = std::clamp<qint64>(offset - pieceStart_, textStart, piece_.size());
        if (QStringView(piece_).sliced(textStart, stop - textStart).contains(u'<'))
            return Refused::none;
        const qsizetype from =
            std::clamp<qint64>(std::max(textStart_, offset - 12) - pieceStart_, 0, piece_.size());
        qsizetype to = std::clamp<qint64>(offset + 12 - pieceStart_, from, piece_.size());
        const qsizetype tag = piece_.indexOf(u'<', from);
        if (tag >= 0 && tag < to)
            to = tag;
        return characterXMLRefuses(QStringView(piece_).sliced(from, to - from));
    }

    void startElement(const QString& name, const QXmlStreamAttributes& attributes)
    {
        const qsizetype depth = path_.size();
        if (depth == 0) {
            if (name != u"ADX")
                return malformed();
        } else if (depth == 1) {
            if (name == u"HEADER" && !sawHeader_ && !sawRecords_)
                sawHeader_ = true;
            else if (name == u"RECORDS" && sawHeader_ && !sawRecords_)
                sawRecords_ = true;
            else
                return malformed();
        } else if (depth == 2 && path_[1] == u"HEADER") {
            fieldName_.reset();
        } else if (depth == 2) {
            if (name != u"RECORD")
                return malformed();
            recordFields_.clear();
            notesName_ = notesName();
        } else if (depth == 3 && inRecord()) {
            fieldName_.reset();
            if (const auto recognized = recognizedElements().constFind(name);
                recognized != recognizedElements().cend()) {
                if (!attributes.isEmpty())
                    return malformed(Refused::none, name);
                fieldName_ = *recognized;
                shownName_ = name;
                if (*fieldName_ == notesName())
                    notesName_ = name;
            } else if (const auto own = name == u"APP" ? ourApplicationField(attributes) : std::nullopt) {
                fieldName_ = *own;
                shownName_ = *own;
            } else {
                ignored_.insert(name); // its text is not kept
            }
            // A field's text is kept only as far as its limit, so a long one costs no more than a short one.
            if (fieldName_)
                fieldValue_ = ADIFFieldValue(ADIFFieldLimits::of(*fieldName_));
        } else {
            // Header and record fields, skipped ones included, hold no child elements.
            return malformed();
        }
        path_.append(name);
    }

    void characters(QStringView text)
    {
        if (path_.size() == 4 && inRecordField()) {
            if (!fieldName_)
                return;
            // A control character is judged at the element's end, once the XML reader has read the whole
            // text: an XML error later in it then wins, as when the file is read in one piece.
            fieldValue_.append(text);
            return;
        }
        if (path_.size() == 3 && path_[1] == u"HEADER")
            return;
        if (!text.trimmed().isEmpty())
            malformed();
    }

    bool inRecordField() const
    {
        return path_[0] == u"ADX" && path_[1] == u"RECORDS" && path_[2] == u"RECORD";
    }

    void endElement(const QString& name)
    {
        if (path_.isEmpty() || path_.last() != name)
            return malformed();
        if (path_.size() == 4 && fieldName_) {
            // What no export could give out again is not taken in. This program's own fields never hold
            // one, so there it only makes the field a bad one, ignored without refusing the record.
            if (fieldValue_.hasControlCharacter() && !ADIFContactFields::isOwnField(*fieldName_))
                return fail(AdxKind::invalidRecord, contacts_.size() + 1,
                            QStringLiteral("control character in ") + shownName_);
            // Refused where it stands, as in ADI, so no record holds more than one value per field; this
            // program's own fields are only ignored when repeated, and two values show it.
            QStringList& values = recordFields_[*fieldName_];
            const bool own = ADIFContactFields::isOwnField(*fieldName_);
            if (!values.isEmpty() && !own)
                return fail(AdxKind::invalidRecord, contacts_.size() + 1,
                            QStringLiteral("repeated %1 field").arg(*fieldName_));
            if (values.size() < 2)
                values.append(fieldValue_.text());
        }
        if (inRecord()) {
            if (contacts_.size() >= LocalLogbookStore::maximumContacts)
                return fail(AdxKind::tooManyRecords);
            auto made =
                ADILogbookImporter::makeContact(recordFields_, contacts_.size() + 1, &ignored_, notesName_);
            if (auto* failure = std::get_if<ADIImportError>(&made))
                return fail(AdxKind::invalidRecord, failure->recordNumber, failure->detail);
            contacts_.append(std::get<LocalQSO>(std::move(made)));
        }
        if (path_.size() == 1)
            completed_ = sawHeader_ && sawRecords_;
        if (path_.size() == 4)
            fieldName_.reset();
        path_.removeLast();
    }

    QStringList path_;
    bool sawHeader_ = false;
    bool sawRecords_ = false;
    std::optional<QString> fieldName_;
    QString shownName_; // the open field as the file names it: its element, or the own field's name
    QString notesName_; // the element that gave the record's notes: NOTES or NOTES_INTL
    ADIFFieldValue fieldValue_;
    ADIFRecordFields recordFields_;
    QList<LocalQSO> contacts_;
    IgnoredFieldNames ignored_;
    std::optional<ADXImportError> error_;
    bool completed_ = false;
    QString piece_;         // the text last given to the XML reader
    qint64 pieceStart_ = 0; // its first character's offset in the whole text
    qint64 textStart_ = 0;  // the offset where the text after the last markup starts
};
} // namespace

QString message(const ADXImportError& error)
{
    switch (error.kind) {
    case AdxKind::invalidRecord:
        return QStringLiteral("ADX record %1: %2. Nothing was imported.")
            .arg(error.recordNumber)
            .arg(error.detail);
    case AdxKind::tooLarge:
        return QStringLiteral("ADX file exceeds %1 MB. No contacts were imported.")
            .arg(ADXLogbookImporter::maximumBytes / 1'000'000);
    case AdxKind::malformed:
        return QStringLiteral("ADX XML or record structure is malformed. No contacts were imported.");
    case AdxKind::noRecords:
        return QStringLiteral("No ADX QSO records were found. Nothing was imported.");
    case AdxKind::tooManyRecords:
        return QStringLiteral("ADX file has more than 10,000 records. Nothing was imported.");
    }
    return {};
}

std::variant<ADIFImportPreview, ADXImportError> ADXLogbookImporter::parse(const QByteArray& data)
{
    return parseInPieces(data, 64 * 1024);
}

std::variant<ADIFImportPreview, ADXImportError> ADXLogbookImporter::parseInPieces(const QByteArray& data,
                                                                                  qsizetype pieceBytes)
{
    if (data.size() > maximumBytes)
        return ADXImportError{AdxKind::tooLarge};
    // No document type or entity declaration is ever processed, wherever it appears.
    if (!acceptableText(data, pieceBytes))
        return ADXImportError{AdxKind::malformed};
    XMLTokenPieces pieces(data, pieceBytes);
    return ADXRecordParser().run(pieces);
}

std::variant<ADIFImportPreview, ADXImportError> ADXLogbookImporter::parseInOnePiece(const QByteArray& data)
{
    if (data.size() > maximumBytes)
        return ADXImportError{AdxKind::tooLarge};
    if (!acceptableText(data, data.size()))
        return ADXImportError{AdxKind::malformed};
    OnePiece piece(data);
    return ADXRecordParser().run(piece);
}

} // namespace velmo
