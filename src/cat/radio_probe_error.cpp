/*
 * Turns a probe error into the sentence shown to the operator. Kinds that carry a detail get a
 * fixed lead phrase before it, the others are fixed sentences, and a hardware-safety block uses
 * the safety policy's own explanation.
 */
#include "cat/radio_probe_error.h"

#include "cat/cat_hardware_safety_policy.h"

namespace velmo
{

QString RadioProbeError::errorDescription() const
{
    switch (kind) {
    case Kind::openFailed:
        return QStringLiteral("Could not open the port: ") + detail;
    case Kind::configureFailed:
        return QStringLiteral("Could not configure the port: ") + detail;
    case Kind::ioFailed:
        return QStringLiteral("Serial communication failed: ") + detail;
    case Kind::invalidResponse:
        return QStringLiteral("The CI-V reply was invalid: ") + detail;
    case Kind::invalidPort:
        return QStringLiteral("Select an available /dev/ttyUSB* or /dev/ttyACM* serial port.");
    case Kind::unsupportedBaud:
        return QStringLiteral("Choose a supported serial speed.");
    case Kind::timeout:
        return QStringLiteral(
            "No matching CI-V reply arrived before the timeout. Check the address, speed, cable "
            "and radio CAT settings.");
    case Kind::rejected:
        return QStringLiteral("The radio rejected a CI-V query.");
    case Kind::cancelled:
        return QStringLiteral("CAT read stopped. The serial port was closed.");
    case Kind::blockedByHardwareSafety:
        // This text comes from CATHardwareSafetyPolicy, so it changes with that policy and not
        // with this switch.
        return CATHardwareSafetyPolicy::x6100Explanation;
    }
    // Reached only for a value outside the listed kinds, and it answers an empty string.
    return {};
}

} // namespace velmo
