// The accessibility interface of a bounded text area (support/ui/bounded_text_edit.h): a voice control's or
// screen reader's set, insert and replace are refused whole, before the document changes, when the text
// would outgrow the field's limit; everything else is Qt's own text-area interface.
#pragma once

namespace velmo
{

// Once per process, before any window is shown (installProcessHooks).
void installBoundedTextAccessibility();

} // namespace velmo
