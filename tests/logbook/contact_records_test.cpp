/*
 * Tests for building, checking and comparing local logbook contacts. The helpers input() and
 * build() send a known form through LocalLogbookStore::makeContact with a fresh id, so each test
 * changes a field or two and reads back either the contact or the error. The tests cover mode
 * text, how typed fields are normalised or refused and which error wins when several fields are
 * bad, when an imported ADIF mode is kept, validity of stored contacts, content equality and
 * hashing across line-break forms, the line-break converters against a replacing reference, and
 * the operator's error sentences.
 */
#include "logbook/contact/contact_text_rules.h"
#include "logbook/file/local_logbook_store.h"
#include "logbook_test_support.h"

#include <limits>

namespace velmo::contact_records_test
{
namespace
{
using namespace logbook_test;

// The default form must build without error, since cases such as "20 characters" or "empty report"
// expect a contact when only that one field changes.
LocalQSOInput input(const QString& callsign = QStringLiteral("K1ABC"))
{
    return LocalQSOInput{utc(2024, 3, 1, 14, 5),   callsign,
                         QStringLiteral("14.074"), QSOMode::ft8,
                         QStringLiteral("-10"),    QStringLiteral("+05"),
                         QStringLiteral("G90"),    QString()};
}

// previous is the contact being edited and preserve says whether its imported ADIF mode may carry
// over; the defaults describe a new contact.
std::variant<LocalQSO, LocalLogbookError>
build(const LocalQSOInput& in, const std::optional<LocalQSO>& previous = {}, bool preserve = true)
{
    // Each call draws a new random id, so two builds from the same form still differ as contacts.
    return LocalLogbookStore::makeContact(QUuid::createUuid(), in, previous, preserve);
}

TEST(QSOModeText, RawValuesRoundTripCaseSensitively)
{
    // The order must match allCases(), because the loop pairs the two lists index by index.
    const QStringList raw{"SSB", "CW", "FT8", "FT4", "AM", "FM", "RTTY", "Other"};
    ASSERT_EQ(QSOModes::allCases().size(), raw.size());
    for (int i = 0; i < raw.size(); ++i) {
        EXPECT_EQ(QSOModes::rawValue(QSOModes::allCases()[i]), raw[i]);
        EXPECT_EQ(QSOModes::fromRawValue(raw[i]), QSOModes::allCases()[i]);
    }
    // Matching is case-sensitive, so "OTHER" and "ssb" give no mode at all rather than Other or
    // SSB.
    EXPECT_EQ(QSOModes::fromRawValue(u"OTHER"), std::nullopt);
    EXPECT_EQ(QSOModes::fromRawValue(u"ssb"), std::nullopt);
}

TEST(ContactBuilder, NormalisesTypedFields)
{
    // The callsign is trimmed and upper-cased, reports are trimmed and upper-cased ("s9" becomes
    // "S9"), the radio model is trimmed but keeps its case, and notes stay exactly as typed,
    // including their spaces and final newline.
    LocalQSOInput in = input(QStringLiteral(" dl/ab1cd "));
    in.sentReport = QStringLiteral(" -10 ");
    in.receivedReport = QStringLiteral("s9");
    in.radioModel = QStringLiteral("  g90 ");
    in.notes = QStringLiteral("  kept as typed\n");
    const LocalQSO qso = std::get<LocalQSO>(build(in));
    EXPECT_EQ(qso.callsign, "DL/AB1CD");
    // 14.074 MHz times 1,000,000 gives 14,074,000 Hz.
    EXPECT_EQ(qso.frequencyHz, 14'074'000);
    EXPECT_EQ(qso.sentReport, "-10");
    EXPECT_EQ(qso.receivedReport, "S9");
    EXPECT_EQ(qso.radioModel, "g90");
    EXPECT_EQ(qso.notes, "  kept as typed\n");
    EXPECT_FALSE(qso.originalADIFMode.has_value());
    EXPECT_TRUE(LocalLogbookStore::isValid(qso));
}

// A case with no expected error must build a contact; otherwise build must fail with exactly that
// error.
TEST(ContactBuilder, RefusesEachFieldWithItsSentence)
{
    struct Case {
        const char* name;
        std::function<void(LocalQSOInput&)> change;
        std::optional<LocalLogbookError> expected;
    };
    const QString umlaut = QString::fromUtf8("D\u00dcAB");
    // The 1000 CR LF case passes with 2000 code units while 1001 letters fail, so the notes limit
    // counts each CR LF as one break rather than two characters.
    const std::vector<Case> cases{
        {"two characters", [](auto& in) { in.callsign = "K1"; }, LocalLogbookError::invalidCallsign},
        {"21 characters", [](auto& in) { in.callsign = QString(21, 'A'); },
         LocalLogbookError::invalidCallsign},
        {"20 characters", [](auto& in) { in.callsign = QString(20, 'A'); }, std::nullopt},
        {"hyphen", [](auto& in) { in.callsign = "AB-1"; }, LocalLogbookError::invalidCallsign},
        {"inner space", [](auto& in) { in.callsign = "K1 ABC"; }, LocalLogbookError::invalidCallsign},
        {"umlaut", [&](auto& in) { in.callsign = umlaut; }, LocalLogbookError::invalidCallsign},
        {"zero MHz", [](auto& in) { in.frequencyMHz = "0"; }, LocalLogbookError::invalidFrequency},
        {"comma", [](auto& in) { in.frequencyMHz = "14,074"; }, LocalLogbookError::invalidFrequency},
        {"10000 MHz", [](auto& in) { in.frequencyMHz = "10000"; }, LocalLogbookError::invalidFrequency},
        {"seven decimals", [](auto& in) { in.frequencyMHz = "14.0740001"; },
         LocalLogbookError::invalidFrequency},
        {"report 59+10", [](auto& in) { in.sentReport = "59+10"; }, std::nullopt},
        {"empty report", [](auto& in) { in.receivedReport = ""; }, std::nullopt},
        {"report inner space", [](auto& in) { in.receivedReport = "5 9"; }, LocalLogbookError::invalidReport},
        {"nine-character report", [](auto& in) { in.sentReport = "123456789"; },
         LocalLogbookError::invalidReport},
        {"1000 characters of notes", [](auto& in) { in.notes = QString(1000, 'n'); }, std::nullopt},
        {"1001 characters of notes", [](auto& in) { in.notes = QString(1001, 'n'); },
         LocalLogbookError::invalidNotes},
        {"1000 CR LF notes", [](auto& in) { in.notes = QString("\r\n").repeated(1000); }, std::nullopt},
        {"41-character radio", [](auto& in) { in.radioModel = " " + QString(41, 'r') + " "; },
         LocalLogbookError::invalidRadioModel},
        {"no date beats bad call",
         [](auto& in) {
             // The last two cases break two fields at once to pin the order of checks: the date is
             // checked before the callsign, and the callsign before the frequency.
             in.startedAt = QDateTime();
             in.callsign = "";
         },
         LocalLogbookError::invalidDate},
        {"bad call beats bad frequency",
         [](auto& in) {
             in.callsign = "K1";
             in.frequencyMHz = "x";
         },
         LocalLogbookError::invalidCallsign},
    };
    for (const auto& c : cases) {
        LocalQSOInput in = input();
        c.change(in);
        const auto result = build(in);
        // error() comes from the test support and reads the error held by the result.
        if (c.expected)
            EXPECT_EQ(error(result), c.expected) << c.name;
        else
            EXPECT_TRUE(std::holds_alternative<LocalQSO>(result)) << c.name;
    }
}

// The original ADIF mode and submode carry over only while the mode stays Other and preserve is
// true.
TEST(ContactBuilder, ImportedModeSurvivesOnlyWhileOtherIsKept)
{
    LocalQSO imported = contact();
    imported.mode = QSOMode::other;
    imported.originalADIFMode = QStringLiteral("SSB");
    imported.originalADIFSubmode = QStringLiteral("USB");

    LocalQSOInput in = input();
    in.mode = QSOMode::other;
    const LocalQSO kept = std::get<LocalQSO>(build(in, imported, true));
    EXPECT_EQ(kept.originalADIFMode, QStringLiteral("SSB"));
    EXPECT_EQ(kept.originalADIFSubmode, QStringLiteral("USB"));

    // With preserve false the imported mode is dropped even though the mode is still Other.
    EXPECT_FALSE(std::get<LocalQSO>(build(in, imported, false)).originalADIFMode.has_value());
    in.mode = QSOMode::ssb;
    const LocalQSO switched = std::get<LocalQSO>(build(in, imported, true));
    EXPECT_FALSE(switched.originalADIFMode.has_value());
    in.mode = QSOMode::other;
    // Going back to Other does not restore the imported mode, because the previous contact passed
    // in is switched, which no longer holds it.
    EXPECT_FALSE(std::get<LocalQSO>(build(in, switched, true)).originalADIFMode.has_value());
}

TEST(ContactValidity, RefusesStoredFieldsBreakingARule)
{
    // Each change breaks one rule on an otherwise valid contact; isValid does no normalising, so a
    // lower-case callsign that build would accept is refused here.
    const std::vector<std::pair<const char*, std::function<void(LocalQSO&)>>> broken{
        {"lower-case call", [](auto& q) { q.callsign = "k1abc"; }},
        {"report with space", [](auto& q) { q.sentReport = "5 9"; }},
        {"zero hertz", [](auto& q) { q.frequencyHz = 0; }},
        {"too many hertz", [](auto& q) { q.frequencyHz = 10'000'000'000; }},
        {"41-character original mode", [](auto& q) { q.originalADIFMode = QString(41, 'M'); }},
        {"tab in original mode", [](auto& q) { q.originalADIFMode = "SS\tB"; }},
        {"accent in original submode",
         [](auto& q) { q.originalADIFSubmode = QString::fromUtf8("US\u00c9"); }},
        {"no start time", [](auto& q) { q.startedAt = QDateTime(); }},
    };
    for (const auto& [name, change] : broken) {
        LocalQSO q = contact();
        change(q);
        EXPECT_FALSE(LocalLogbookStore::isValid(q)) << name;
    }
    LocalQSO unrelated = contact();
    unrelated.originalADIFMode = QStringLiteral("MFSK"); // nothing ties it to the mode
    EXPECT_TRUE(LocalLogbookStore::isValid(unrelated));
}

// LocalQSOContent compares what a merge looks at: it ignores the id, while contacts themselves
// still differ by id.
TEST(ContactContent, IgnoresIdButNotNotesCaseAndTreatsCanonicalFormsAsEqual)
{
    LocalQSO a = contact();
    a.notes = QStringLiteral("Nice signal");
    LocalQSO b = a;
    b.id = QUuid::createUuid();
    EXPECT_EQ(LocalQSOContent(a), LocalQSOContent(b));
    EXPECT_EQ(qHash(LocalQSOContent(a)), qHash(LocalQSOContent(b)));
    EXPECT_NE(a, b);
    // Content comparison of notes is case-sensitive, so a single changed capital makes the
    // contents differ.
    b.notes = QStringLiteral("nice signal");
    EXPECT_NE(LocalQSOContent(a), LocalQSOContent(b));

    // The same accented letter, precomposed and as e + combining acute.
    a.notes = QString::fromUtf8("caf\u00e9");
    // Precomposed é and e with a combining accent make even the whole contacts equal, and their
    // content hashes agree.
    b = a;
    b.notes = QString::fromUtf8("cafe\u0301");
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(LocalQSOContent(a)), qHash(LocalQSOContent(b)));
}

// ADI writes every line break of a note as CR LF; the form gives LF. As content (what a merge compares) every
// form of a line break is one, while the contact itself keeps its notes as they came.
TEST(ContactContent, TakesEveryFormOfALineBreakAsOne)
{
    // sameContent says whether the two notes count as one content; the contacts themselves always
    // differ here.
    const struct {
        const char* typed;
        const char* other;
        bool sameContent;
    } cases[] = {
        {"line one\nline two", "line one\r\nline two", true},
        {"line one\nline two", "line one\rline two", true},
        {"line one\r\nline two", "line one\rline two", true},
        {"\nblank\n\nline\n", "\r\nblank\r\n\rline\r", true},
        {"a\n\nb", "a\r\r\nb", true}, // a lone CR, then CR LF: two breaks
        {"a\nb", "a\n\rb", false},    // LF then CR is two breaks, not one
        {"a\nb", "a b", false},
        {"a\nb", "a\tb", false},
    };
    // When contents are equal their hashes must agree too, or hashed lookups would miss a match.
    for (const auto& c : cases) {
        LocalQSO a = contact();
        a.notes = QString::fromUtf8(c.typed);
        LocalQSO b = a;
        b.notes = QString::fromUtf8(c.other);
        EXPECT_EQ(LocalQSOContent(a) == LocalQSOContent(b), c.sameContent) << c.other;
        if (c.sameContent) {
            EXPECT_EQ(qHash(LocalQSOContent(a)), qHash(LocalQSOContent(b))) << c.other;
        }
        // The contacts differ because each keeps its notes in the line-break form it came with.
        EXPECT_NE(a, b) << c.other;
    }
}

// Every text of up to seven of a letter, CR and LF, then longer shapes around the notes' limit.
QList<QString> lineBreakShapes()
{
    // Shapes grow one round at a time: each round extends only the previous round's strings by a,
    // CR or LF, giving 1 + 3 + 9 + … + 2187 = 3280 short texts.
    QList<QString> shapes{QString()};
    for (qsizetype first = 0, length = 1; length <= 7; ++length) {
        const qsizetype end = shapes.size();
        for (qsizetype i = first; i < end; ++i)
            for (const char16_t c : {u'a', u'\r', u'\n'})
                shapes.append(shapes[i] + QChar(c));
        // first now marks where this round's strings start, so the next round extends only them.
        first = end;
    }
    // For example with a limit of 1000 and the unit CR LF, count runs from 498 to 1002, and each
    // repeat gets one of four endings, so texts fall on both sides of the limit.
    const qsizetype limit = ContactTextRules::maximumNotesCharacters;
    for (const QString& unit : {QStringLiteral("\r\n"), QStringLiteral("\r"), QStringLiteral("x"),
                                QStringLiteral("a\r\nb\rc\n\r\r\n\n")})
        for (qsizetype count = limit / unit.size() - 2; count <= limit + 2; ++count)
            for (const QString& end :
                 {QString(), QStringLiteral("\r"), QStringLiteral("\n"), QStringLiteral("y")})
                shapes.append(unit.repeated(count) + end);
    return shapes;
}

// lineFeedsByReplacing from the test support is the reference each one-pass conversion must equal.
TEST(NotesLineBreaks, OnePassGivesWhatReplacingGave)
{
    const qsizetype limit = ContactTextRules::maximumNotesCharacters;
    for (const QString& notes : lineBreakShapes()) {
        const QString expected = lineFeedsByReplacing(notes);
        // toLatin1 is exact here because the shapes use only ASCII letters, CR and LF.
        const QByteArray bytes = notes.toLatin1();
        // Percent-encoding the failing text makes its CR and LF visible in the message.
        ASSERT_EQ(ContactTextRules::withLineFeeds(notes), expected) << bytes.toPercentEncoding().constData();
        QString crLf = expected;
        // Asking for CR LF breaks must give the LF-only result with each LF widened to CR LF.
        crLf.replace(u'\n', QStringLiteral("\r\n"));
        ASSERT_EQ(ContactTextRules::withLineBreaks(notes, u"\r\n"), crLf);
        // Within a limit the text is whole; past it, its first limit + 1 characters, which are just as much
        // over the limit.
        for (const qsizetype within : {qsizetype(0), qsizetype(1), qsizetype(3), qsizetype(6), limit})
            ASSERT_EQ(ContactTextRules::withLineFeedsWithin(bytes, within), expected.left(within + 1))
                << within << ' ' << bytes.toPercentEncoding().constData();
    }
}

// The sentences are compared in full, punctuation and dash included, since they are shown to the
// operator as status lines.
TEST(LogbookErrorText, SentencesAreTheOperatorsStatusLines)
{
    EXPECT_EQ(message(LocalLogbookError::invalidCallsign),
              QString::fromUtf8("Enter a callsign of 3\u201320 letters, digits or / characters."));
    EXPECT_EQ(message(LocalLogbookError::full),
              "The local logbook has reached its 10,000-contact limit. No contact was added.");
    EXPECT_EQ(message(LocalLogbookError::notFound), "That contact was not found. Nothing was removed.");
}

} // namespace
} // namespace velmo::contact_records_test
