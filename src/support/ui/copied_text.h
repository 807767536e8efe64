// What the operator copies from the program (keys, a context menu, the program's own Copy buttons, a
// selection) is the text as shown: the isolation marks the program's sentences put around names
// (support/isolated_text.h) never reach the clipboard.
#pragma once

namespace velmo
{

// Once per process, before any window is shown (installProcessHooks): every text this process puts on the
// clipboard or the selection is put back without isolation marks, in the same turn, before another program
// can ask for it.
void keepCopiesAsShown();

} // namespace velmo
