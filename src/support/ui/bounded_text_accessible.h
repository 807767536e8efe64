// The accessibility interface of a bounded text area (support/ui/bounded_text_edit.h) and of a bounded line
// (boundField): a voice control's or screen reader's set, insert and replace are judged before the text
// changes (a text area refuses a text that would outgrow it; a line cuts one before a letter's marks past
// a full run, and Qt's maxLength cuts it to its room); everything else is Qt's own interface.
#pragma once

namespace velmo
{

// Once per process, before any window is shown (installProcessHooks).
void installBoundedTextAccessibility();

} // namespace velmo
