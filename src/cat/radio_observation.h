#pragma once

#include "cat/radio_connection_settings.h"
#include "cat/radio_probe_types.h"

#include <QDateTime>
#include <optional>

namespace velmo
{

// The last successful probe for a model, valid only with the settings it was made with.
class RadioObservation
{
  public:
    // None when the result belongs to another model, the port is empty or the address does not parse.
    static std::optional<RadioObservation> make(const QString& model, const RadioConnectionSettings& settings,
                                                const RadioProbeResult& result, const QDateTime& completedAt);

    const QString& model() const { return model_; }
    const RadioConnectionSettings& settings() const { return settings_; }
    const RadioProbeResult& result() const { return result_; }
    const QDateTime& completedAt() const { return completedAt_; }

    bool belongsTo(const QString& model, const RadioConnectionSettings& settings) const;
    // A matching status read with frequency and mode.
    bool hasStatus() const;
    // "12 s ago", "3 min ago", "2 h ago", "4 d ago".
    QString ageDescription(const QDateTime& at) const;

    bool operator==(const RadioObservation&) const = default;

  private:
    RadioObservation(QString model, RadioConnectionSettings settings, RadioProbeResult result,
                     QDateTime completedAt);

    QString model_;
    RadioConnectionSettings settings_;
    RadioProbeResult result_;
    QDateTime completedAt_;
};

} // namespace velmo
