#pragma once

#include <QString>

namespace velmo
{

// What the edit form put in one of its fields, and the whole stored value that text stands for: a field
// shows only part of a value past the contact rules (kept by an earlier build). A field whose text differs
// from what the form put there is a change, however it came (keys, paste, an input method, a voice tool
// through the accessibility interface); a field left as put keeps the whole value.
template <typename Value> class ShownValue
{
  public:
    // The value the field's text `shown` stands for.
    Value valueOf(const Value& shown) const { return shown == put_ ? whole_ : shown; }
    const Value& put() const { return put_; }
    const Value& whole() const { return whole_; }
    // The form has put `shown` (read back from the field, which may hold it otherwise than it was given)
    // for the stored `whole`.
    void remember(const Value& shown, const Value& whole)
    {
        put_ = shown;
        whole_ = whole;
    }

  private:
    Value put_{};
    Value whole_{};
};

} // namespace velmo
