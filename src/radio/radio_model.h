#pragma once

#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

namespace velmo
{

// Whether a model may be read live over CAT at all.
enum class CATReadAvailability {
    candidateForReadOnlyTest,
    pausedAfterTXIndication,
    noDocumentedIdentityProfile
};

// What a model answers to a CI-V identity query, and the address to suggest for it where one is known.
struct CIVIdentity {
    std::uint16_t expectedID = 0;
    std::optional<std::uint8_t> suggestedAddress;

    bool operator==(const CIVIdentity&) const = default;
};

// One of the five supported transceivers: its texts, and every fact about the model that the program
// branches on. `id` is the model id every per-model value is keyed by.
struct RadioModel {
    QString id;
    QString family;
    QString summary;
    QString connectionNote;
    QString firmwareNote;

    // Absent: no probe profile, so no live read is offered.
    std::optional<CIVIdentity> civIdentity;
    CATReadAvailability catRead = CATReadAvailability::noDocumentedIdentityProfile;
    // A status read waits for a matching identity read on the same port and settings.
    bool statusReadNeedsIdentity = false;
    // The firmware library reads the partition layout of the model's SD-card images.
    bool readsCardImages = false;

    // Models are told apart by their texts; the facts follow from the row.
    bool operator==(const RadioModel& other) const;

    // The five models in picker order: G90, G106, X5105, X6100, X6200.
    static const QList<RadioModel>& supportedCatalog();
    // The row whose id equals `id` exactly (case-sensitive, untrimmed); the G90 row for any other id.
    static const RadioModel& named(const QString& id);
    // The row whose id equals `id` exactly, or null: an id outside the catalogue has no per-model facts.
    static const RadioModel* find(const QString& id);
};

size_t qHash(const RadioModel& model, size_t seed = 0);

} // namespace velmo
