/*
 * Maps each RadioScreenFailure to the status sentence shown to the operator. Only sshLaunch and
 * videoLaunch append `detail`, exactly as given; every other case ignores it. A value outside the
 * enumeration reaches the final return and yields an empty string.
 */
#include "maintenance/screen/radio_screen_failure.h"

namespace velmo
{

QString radioScreenFailureSentence(RadioScreenFailure failure, const QString& detail)
{
    switch (failure) {
    case RadioScreenFailure::invalidAddress:
        return QStringLiteral("Enter a numeric IPv4 address for the X6100.");
    case RadioScreenFailure::helperMissing:
        return QStringLiteral("The screen-stream helper is missing from this app build.");
    case RadioScreenFailure::keyUnavailable:
        return QStringLiteral("Could not create a live-view session key.");
    case RadioScreenFailure::helperNotUTF8:
        return QStringLiteral("The screen-stream helper is not valid UTF-8.");
    case RadioScreenFailure::sshLaunch:
        // An empty detail leaves this sentence ending in a colon and a space.
        return QStringLiteral("Could not start SSH: ") + detail;
    case RadioScreenFailure::serviceStart:
        return QStringLiteral("Could not start the radio display service.");
    case RadioScreenFailure::noVideoPort:
        return QStringLiteral("The radio did not start its temporary video port.");
    case RadioScreenFailure::videoLaunch:
        return QStringLiteral("Could not start the direct video connection: ") + detail;
    case RadioScreenFailure::videoAuthentication:
        return QStringLiteral("Could not authenticate the video connection.");
    case RadioScreenFailure::unknownStream:
        return QStringLiteral("The radio returned an unknown video stream.");
    case RadioScreenFailure::unsupportedFrame:
        return QStringLiteral("The radio returned an incomplete or unsupported video frame.");
    case RadioScreenFailure::undecodableFrame:
        return QStringLiteral("Could not decode the radio video frame.");
    }
    return {};
}

} // namespace velmo
