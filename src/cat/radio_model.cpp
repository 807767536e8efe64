/*
 * Holds the fixed catalogue of supported radio models and lookups over it. The catalogue is built
 * once, on first use, as a function-local static, and is shared by reference. named falls back to
 * the first entry, so it never fails, and qHash covers every text field of a model.
 */
#include "cat/radio_model.h"

#include <QHashFunctions>

namespace velmo
{

const QList<RadioModel>& RadioModel::supportedCatalog()
{
    // Initialised once, thread-safely under C++ rules, on the first call. References into it stay
    // valid for the rest of the program.
    static const QList<RadioModel> catalog = {
        {"G90", "HF transceiver", "20 W HF SDR",
         "Use the radio's CAT interface and a compatible USB serial adapter. CI-V details depend on "
         "firmware.",
         "The G90 update package contains separate main-unit and display-unit images."},
        {"G106", "QRP transceiver", "Portable HF radio",
         "Use a compatible CAT/data interface. Check the exact G106 or G106C variant before control.",
         "Read the G106 release notes before updating; some settings can change."},
        {"X5105", "QRP transceiver", "Portable HF/6 m radio",
         "Check the radio's documented CAT cabling and serial configuration.",
         "Use only the update procedure for the X5105."},
        {"X6100", "Portable SDR", "Portable HF/6 m SDR",
         "The X6100 supports CI-V, with firmware-specific behavior. Confirm the selected interface and baud "
         "rate on "
         "the radio.",
         "Some X6100 updates require a factory reset; follow the release-specific guide."},
        {"X6200", "Portable SDR", "Newer portable SDR",
         "Treat X6200 CAT behavior as a separate profile until its commands are verified.",
         "Use the X6200-specific upgrade tutorial and firmware package."},
    };
    return catalog;
}

const RadioModel& RadioModel::named(const QString& id)
{
    for (const RadioModel& model : supportedCatalog())
        if (model.id == id)
            return model;
    // An unknown or empty id answers the first entry ("G90"), so a caller cannot tell a miss from
    // a match.
    return supportedCatalog().first();
}

size_t qHash(const RadioModel& model, size_t seed)
{
    // All five fields go into the hash with the seed, so two models equal in every field hash
    // alike.
    return qHashMulti(seed, model.id, model.family, model.summary, model.connectionNote, model.firmwareNote);
}

} // namespace velmo
