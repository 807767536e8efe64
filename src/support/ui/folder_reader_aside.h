// A file panel's folder reader, taken out of the panel before it goes, so that neither the window's thread
// nor a quit waits for a folder on a disk that hangs.
#pragma once

class QFileDialog;

namespace velmo
{

// The toolkit's file dialog reads its folders through a model whose reader thread the model's end joins: a
// reader stuck in a folder that hangs (a stat held by the disk) would hold the window's thread, a quit
// included, for as long. Call from the dialog's destructor, before the toolkit's own: the model leaves the
// dialog, and is ended only once its reader has done every folder it was asked for (a last, quick one is
// asked after them). One still waiting on its disk when the process ends is left to it.
void setFolderReaderAside(QFileDialog* panel);

} // namespace velmo
