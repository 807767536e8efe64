/*
 * Keeps each model's chosen input uid in the injected UserDefaults: an absent key loads as empty,
 * and saving an empty uid deletes the key.
 */
#include "live/capture/audio_input_selection_store.h"

namespace velmo
{

QString AudioInputSelectionStore::load(const QString& model) const
{
    return defaults_->string(key(model)).value_or(QString());
}

void AudioInputSelectionStore::save(const QString& model, const QString& uid)
{
    if (uid.isEmpty())
        defaults_->remove(key(model));
    else
        defaults_->setString(key(model), uid);
}

} // namespace velmo
