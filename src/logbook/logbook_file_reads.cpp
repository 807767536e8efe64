#include "logbook/logbook_file_reads.h"

#include "logbook/adif/adx_import.h"
#include "support/app_localization.h"
#include "support/chosen_file.h"

namespace velmo
{

namespace
{
template <typename Error> QString failureSentence(const QString& raw, const Error& error)
{
    return error.kind == Error::Kind::invalidRecord
               ? AppLocalization::importRecordError(raw, error.recordNumber, error.detail)
               : AppLocalization::message(message(error));
}

template <typename Error, typename Result>
LogbookFileReads::ADIFRead outcome(const QString& raw, Result parsed)
{
    if (auto* preview = std::get_if<ADIFImportPreview>(&parsed))
        return {std::move(*preview), {}};
    return {std::nullopt, failureSentence(raw, std::get<Error>(parsed))};
}
} // namespace

LogbookFileReads::ADIFRead LogbookFileReads::readADIFPreview(const QString& path, ADIFExportFormat format)
{
    const QString raw = ADIFExportFormats::rawValue(format);
    const bool adx = format == ADIFExportFormat::adx;
    const auto read =
        readChosenFile(path, std::min(ADILogbookImporter::maximumBytes, ADXLogbookImporter::maximumBytes));
    if (const auto* failure = std::get_if<ChosenFileFailure>(&read)) {
        if (failure->error == ChosenFileError::tooLarge)
            return {std::nullopt, adx ? failureSentence(raw, ADXImportError{ADXImportError::Kind::tooLarge})
                                      : failureSentence(raw, ADIImportError{ADIImportError::Kind::tooLarge})};
        return {std::nullopt,
                AppLocalization::message(QStringLiteral("Could not read %@ file. No contacts were imported."),
                                         {raw})};
    }
    const QByteArray& bytes = std::get<QByteArray>(read);
    if (adx)
        return outcome<ADXImportError>(raw, ADXLogbookImporter::parse(bytes));
    return outcome<ADIImportError>(raw, ADILogbookImporter::parse(bytes));
}

std::optional<LogbookFileReads::BackupRead> LogbookFileReads::readBackupPreview(const QString& path)
{
    const auto read = readChosenFile(path, LocalLogbookStore::maximumBytes);
    if (const auto* failure = std::get_if<ChosenFileFailure>(&read)) {
        if (failure->error == ChosenFileError::tooLarge)
            return AppLocalization::message(message(LocalLogbookError::tooLarge));
        return std::nullopt;
    }
    std::optional<RefusedContact> refused;
    auto checked = LocalLogbookStore::previewBackup(std::get<QByteArray>(read), &refused);
    if (auto* contacts = std::get_if<QList<LocalQSO>>(&checked))
        return std::move(*contacts);
    if (refused)
        return AppLocalization::message(
            QStringLiteral("The local logbook file is invalid: contact %ld, in its %@. Existing data was not "
                           "changed."),
            {refused->number, ContactFieldRules::editedName(refused->field)});
    return AppLocalization::message(message(std::get<LocalLogbookError>(checked)));
}

} // namespace velmo
