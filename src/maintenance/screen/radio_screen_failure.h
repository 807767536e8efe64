#pragma once

#include <QString>

namespace velmo
{

// Why a live view of the radio's display was refused or ended; each case carries its status sentence.
enum class RadioScreenFailure {
    invalidAddress,
    helperMissing,
    keyUnavailable,
    helperNotUTF8,
    sshLaunch, // + Linux's description
    serviceStart,
    noVideoPort,
    videoLaunch, // + Linux's description
    videoAuthentication,
    unknownStream,
    unsupportedFrame,
    undecodableFrame,
};

// The status sentence; `detail` completes the two sentences that name Linux's error.
QString radioScreenFailureSentence(RadioScreenFailure failure, const QString& detail = {});

} // namespace velmo
