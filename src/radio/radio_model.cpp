/*
 * Builds the five-row catalogue of supported transceivers once, as a function-local static, and
 * answers lookups by exact id against it. The row helper only moves its arguments into the
 * aggregate. Equality and qHash read the same five text fields, so models equal under operator==
 * also hash equally. The CI-V identity, read availability and the two flags take part in neither.
 */
#include "radio/radio_model.h"

#include <QHashFunctions>

namespace velmo
{

namespace
{

RadioModel row(QString id, QString family, QString summary, QString connectionNote, QString firmwareNote,
               std::optional<CIVIdentity> civIdentity, CATReadAvailability catRead,
               bool statusReadNeedsIdentity, bool readsCardImages)
{
    // Aggregate initialisation is positional, so these must stay in the declaration order of
    // RadioModel's fields.
    return RadioModel{std::move(id),
                      std::move(family),
                      std::move(summary),
                      std::move(connectionNote),
                      std::move(firmwareNote),
                      civIdentity,
                      catRead,
                      statusReadNeedsIdentity,
                      readsCardImages};
}

} // namespace

bool RadioModel::operator==(const RadioModel& other) const
{
    return id == other.id && family == other.family && summary == other.summary &&
           connectionNote == other.connectionNote && firmwareNote == other.firmwareNote;
}

const QList<RadioModel>& RadioModel::supportedCatalog()
{
    using enum CATReadAvailability;
    // The `using enum` lets the rows below name the read-availability enumerators unqualified.
    static const QList<RadioModel> catalog = {
        row("G90", "HF transceiver", "20 W HF SDR",
            "Use the radio's CAT interface and a compatible USB serial adapter. CI-V details depend on "
            "firmware.",
            "The G90 update package contains separate main-unit and display-unit images.",
            CIVIdentity{0x0090, 0x88}, candidateForReadOnlyTest, false, false),
        row("G106", "QRP transceiver", "Portable HF radio",
            "Use a compatible CAT/data interface. Check the exact G106 or G106C variant before control.",
            "Read the G106 release notes before updating; some settings can change.",
            CIVIdentity{0x0106, std::nullopt}, candidateForReadOnlyTest, false, false),
        row("X5105", "QRP transceiver", "Portable HF/6 m radio",
            "Check the radio's documented CAT cabling and serial configuration.",
            "Use only the update procedure for the X5105.", std::nullopt, noDocumentedIdentityProfile, false,
            false),
        row("X6100", "Portable SDR", "Portable HF/6 m SDR",
            "The X6100 supports CI-V, with firmware-specific behavior. Confirm the selected interface and "
            "baud "
            "rate on the radio.",
            "Some X6100 updates require a factory reset; follow the release-specific guide.",
            CIVIdentity{0x6100, 0xA4}, pausedAfterTXIndication, true, true),
        row("X6200", "Portable SDR", "Newer portable SDR",
            "Treat X6200 CAT behavior as a separate profile until its commands are verified.",
            "Use the X6200-specific upgrade tutorial and firmware package.", std::nullopt,
            noDocumentedIdentityProfile, false, false),
    };
    return catalog;
}

const RadioModel* RadioModel::find(const QString& id)
{
    // The pointer refers into the static catalogue, so it stays valid for the rest of the program;
    // the first row with an equal id is returned.
    for (const RadioModel& model : supportedCatalog())
        if (model.id == id)
            return &model;
    return nullptr;
}

const RadioModel& RadioModel::named(const QString& id)
{
    const RadioModel* model = find(id);
    // Any id without a row, including an empty or differently cased one, falls back to the first
    // row, G90, so callers of named() always get a model.
    return model ? *model : supportedCatalog().first();
}

size_t qHash(const RadioModel& model, size_t seed)
{
    // The same fields as operator==, in any order; a field added to one of the two must be added
    // to the other to keep equal models hashing equally.
    return qHashMulti(seed, model.id, model.family, model.summary, model.connectionNote, model.firmwareNote);
}

} // namespace velmo
