#pragma once

#include "dxcluster/dx_spot.h"

#include <QList>
#include <QStringList>
#include <optional>

namespace velmo
{

// Reads "DX de" spot lines, one received line or a whole pasted transcript. Never reports an error: a
// line that does not qualify gives no spot, an over-long transcript an empty list. A field beyond what a
// text may cost (`TextBounds`: a letter carrying more than 30 combining marks takes the page seconds to
// lay out) does not qualify either, nor a comment holding a control character or one no file can carry.
namespace DXSpotParser
{

constexpr qsizetype maximumTranscriptBytes = 200'000;
constexpr qsizetype maximumLines = 1'000;
// Also the cap of the live connection's spot list.
constexpr qsizetype maximumSpots = 200;
constexpr qsizetype maximumLineBytes = 1'024;
// Characters of each field at most. The line limit bounds the comment; the pattern, the others.
constexpr qsizetype maximumSpotterCharacters = 40;
constexpr qsizetype maximumCallCharacters = 32;
constexpr qsizetype maximumCommentCharacters = maximumLineBytes;
// A report this far ahead of the receipt still counts as today.
constexpr qint64 toleratedAheadSeconds = 300;

inline const QString pattern = QStringLiteral(
    "^DX de ([A-Za-z0-9/#-]{3,40}):[ \\t]+([0-9]+(?:\\.[0-9]{1,3})?)[ \\t]+([A-Za-z0-9/]{3,32})[ \\t]+(.*?)"
    "[ \\t]*([0-9]{4})Z(?:[ \\t]+.*)?$");
inline const QString callPattern = QStringLiteral("^[A-Z0-9]+(?:/[A-Z0-9]+)*$");
// Tried in this order; the first that stands as a word anywhere in the comment wins.
inline const QStringList modes{"FT8", "FT4", "RTTY", "PSK31", "USB", "LSB", "SSB", "CW", "FM", "AM"};

std::optional<DXSpot> parse(const QString& line, const QDateTime& receivedAt);
// Newest first, at most 200, each identity once (the first occurrence).
QList<DXSpot> parseTranscript(const QString& text, const QDateTime& receivedAt);

} // namespace DXSpotParser

} // namespace velmo
