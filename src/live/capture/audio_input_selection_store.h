#pragma once

#include "support/user_defaults.h"

#include <QString>

namespace velmo
{

// The chosen audio input per radio model: "receiveAudioInputUID." + model id holds the input's uid.
class AudioInputSelectionStore
{
  public:
    explicit AudioInputSelectionStore(UserDefaults& defaults = UserDefaults::standard())
        : defaults_(&defaults)
    {
    }

    static QString key(const QString& model) { return QStringLiteral("receiveAudioInputUID.") + model; }
    // Empty when none was saved for the model.
    QString load(const QString& model) const;
    // An empty uid removes the model's key.
    void save(const QString& model, const QString& uid);

  private:
    UserDefaults* defaults_;
};

} // namespace velmo
