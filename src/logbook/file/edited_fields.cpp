#include "logbook/file/edited_fields.h"

namespace velmo
{

LocalQSO EditedFields::applied(const LocalQSO& stored, const LocalQSO& opened, const LocalQSO& edited,
                               bool preserveOriginalADIFMode)
{
    LocalQSO result = stored;
    if (edited.startedAt.toMSecsSinceEpoch() != opened.startedAt.toMSecsSinceEpoch())
        result.startedAt = edited.startedAt;
    // Callsigns and reports are normalised both in the file and in `edited`, so texts compare as they are.
    if (edited.callsign != opened.callsign)
        result.callsign = edited.callsign;
    if (edited.frequencyHz != opened.frequencyHz)
        result.frequencyHz = edited.frequencyHz;
    const bool importedModeDropped = !preserveOriginalADIFMode && opened.mode == QSOMode::other &&
                                     (opened.originalADIFMode || opened.originalADIFSubmode);
    if (edited.mode != opened.mode || importedModeDropped) {
        result.mode = edited.mode;
        result.originalADIFMode = edited.originalADIFMode;
        result.originalADIFSubmode = edited.originalADIFSubmode;
    }
    if (edited.sentReport != opened.sentReport)
        result.sentReport = edited.sentReport;
    if (edited.receivedReport != opened.receivedReport)
        result.receivedReport = edited.receivedReport;
    // The form trims the radio note: one stored with spaces around it is unchanged while the form leaves it
    // be.
    if (!sameText(edited.radioModel, opened.radioModel.trimmed()))
        result.radioModel = edited.radioModel;
    if (!sameText(edited.notes, opened.notes))
        result.notes = edited.notes;
    return result;
}

} // namespace velmo
