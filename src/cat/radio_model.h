#pragma once

#include <QList>
#include <QString>

namespace velmo
{

// One of the five supported transceivers. `id` is the model id every per-model value is keyed by.
struct RadioModel {
    QString id;
    QString family;
    QString summary;
    QString connectionNote;
    QString firmwareNote;

    bool operator==(const RadioModel&) const = default;

    // The five models in picker order: G90, G106, X5105, X6100, X6200.
    static const QList<RadioModel>& supportedCatalog();
    // The row whose id equals `id` exactly (case-sensitive, untrimmed); the G90 row for any other id.
    static const RadioModel& named(const QString& id);
};

size_t qHash(const RadioModel& model, size_t seed = 0);

} // namespace velmo
