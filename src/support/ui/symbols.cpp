/*
 * Maps the symbol names the pages use to theme icon names. A value may list several names
 * separated by spaces, which are alternatives in order of preference. themeIconName gives only the
 * first of them, while symbolIcon tries each one, and its "-symbolic" form, until the theme has
 * one.
 */
#include "support/ui/symbols.h"

#include <QHash>

namespace velmo
{

namespace
{
const QHash<QString, QString>& table()
{
    // Built once, on the first call, and shared by both lookups.
    static const QHash<QString, QString> names = {
        {"dot.radiowaves.left.and.right", "network-wireless"},
        {"globe.europe.africa", "applications-internet"},
        {"waveform.path", "audio-x-generic"},
        {"waveform.path.ecg", "utilities-system-monitor power-profile-balanced"},
        {"waveform", "audio-x-generic"},
        {"mic", "audio-input-microphone"},
        {"book.closed", "x-office-address-book"},
        {"display", "video-display"},
        {"cable.connector", "network-wired"},
        {"network", "network-workgroup"},
        {"gauge", "utilities-system-monitor power-profile-balanced"},
        {"terminal", "utilities-terminal"},
        {"square.and.arrow.down", "document-save"},
        {"square.and.arrow.up", "document-send"},
        {"questionmark.circle", "help-browser"},
        {"info.circle.fill", "dialog-information"},
        {"exclamationmark.triangle.fill", "dialog-warning"},
        {"arrow.up.right.square", "internet-web-browser web-browser"},
        {"arrow.clockwise", "view-refresh"},
        {"checkmark.shield", "security-high"},
        {"doc.on.doc", "edit-copy"},
        {"doc.text", "text-x-generic"},
        {"doc.text.magnifyingglass", "edit-find"},
        {"text.magnifyingglass", "edit-find"},
        {"trash", "edit-delete"},
        {"plus", "list-add"},
        {"bolt", "battery"},
        {"dial.low", "audio-volume-medium"},
        {"play.fill", "media-playback-start"},
        {"stop.fill", "media-playback-stop"},
        {"stop.circle", "media-playback-stop"},
        {"folder", "folder"},
    };
    return names;
}
} // namespace

QString themeIconName(const QString& symbol)
{
    // An unknown symbol gives an empty value, and so an empty name; "gauge" gives
    // "utilities-system-monitor", with the second alternative dropped.
    return table().value(symbol).section(' ', 0, 0);
}

QIcon symbolIcon(const QString& symbol)
{
    // Candidates in order; newer themes ship some names only in their symbolic form.
    for (const QString& name : table().value(symbol).split(' ', Qt::SkipEmptyParts)) {
        // The plain name is tried before its symbolic form, and the alternatives are tried in the
        // order they are listed.
        for (const QString& candidate : {name, name + "-symbolic"}) {
            if (QIcon::hasThemeIcon(candidate))
                return QIcon::fromTheme(candidate);
        }
    }
    // Also reached for a symbol missing from the table, since splitting an empty value gives no
    // names.
    return QIcon();
}

} // namespace velmo
