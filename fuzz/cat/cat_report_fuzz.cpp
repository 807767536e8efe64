// The CAT report loader, the transcript reader and the tune-trace check over arbitrary file contents.
#include "fuzz_check.h"

#include "cat/report/cat_report_file_loader.h"
#include "cat/report/civ_transcript.h"
#include "cat/report/civ_tune_trace.h"
#include "support/text_bounds.h"

#include <QFile>
#include <QStringDecoder>

using namespace velmo;

// Inputs under four bytes lack a full set of check parameters, so they are skipped without
// touching the loader.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4)
        return 0;
    // The first four bytes choose the address, target and radio ID of the check; the rest is the file.
    const std::uint8_t address = data[0];
    // The target runs from 1,000,000 to 26,500,000 Hz in 100 kHz steps; for example, data[1] = 10
    // gives 2,000,000 Hz.
    const std::int64_t targetHz = 1'000'000 + std::int64_t(data[1]) * 100'000;
    // The ID is read big-endian, so bytes 0x12 and 0x34 give 0x1234.
    const std::uint16_t radioID = std::uint16_t(data[2] << 8 | data[3]);
    const QByteArray contents = fuzz::bytes(data + 4, size - 4);

    const QString path = fuzz::scratchFolder() + "/report.txt";
    {
        // The loader takes a path, so the bytes go to a scratch file first; the inner scope closes
        // the file before it is loaded.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(contents);
    }
    const auto loaded = CATReportFileLoader::load(path);
    // The same bytes are decoded independently here, so the loader's result can be judged against
    // a plain UTF-8 decoding with its error flag.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString expected = decoder.decode(contents);
    if (const QString* text = std::get_if<QString>(&loaded)) {
        VELMO_FUZZ_CHECK(!decoder.hasError());
        VELMO_FUZZ_CHECK(*text == expected);
        VELMO_FUZZ_CHECK(TextBounds::isStreamSafe(*text));
    } else {
        const CATReportFileError error = std::get<CATReportFileError>(loaded);
        // A refusal is accepted only for matching reasons: invalidUTF8 when the decoder also
        // failed, or combiningRun when the bytes decode cleanly but the text is not stream-safe.
        VELMO_FUZZ_CHECK((error == CATReportFileError::invalidUTF8 && decoder.hasError()) ||
                         (error == CATReportFileError::combiningRun && !decoder.hasError() &&
                          !TextBounds::isStreamSafe(expected)));
    }

    // The analysis runs on the decoded text even when the loader refused it, so transcripts with
    // replacement characters or long combining runs are exercised too.
    const CIVTranscriptAnalysis analysis = CIVTranscriptInspector::analyze(expected);
    VELMO_FUZZ_CHECK(analysis.malformedLineNumbers.size() <=
                     std::size_t(CIVTranscriptInspector::maximumRecordedMalformedLines));
    // Only a capped number of malformed line numbers is kept, while the count covers every
    // malformed line.
    VELMO_FUZZ_CHECK(int(analysis.malformedLineNumbers.size()) <= analysis.malformedCount);
    for (const CIVTranscriptEntry& entry : analysis.entries) {
        (void)entry.explanation();
        (void)entry.displayLine();
    }
    (void)analysis.summary();
    (void)analysis.rendered();
    // Every outcome must carry a non-empty explanation, including for transcripts with no usable
    // entries.
    const CIVTuneTraceOutcome outcome = CIVTuneTraceEvaluator::evaluate(analysis, address, targetHz, radioID);
    VELMO_FUZZ_CHECK(!outcome.explanation().isEmpty());
    // The check is a function of the transcript alone.
    VELMO_FUZZ_CHECK(CIVTuneTraceEvaluator::evaluate(CIVTranscriptInspector::analyze(expected), address,
                                                     targetHz, radioID) == outcome);
    return 0;
}
