/*
 * Closes the document's player file and clears its open flag.
 */
#include "playerfile/tavrolin_doc.h"

namespace tav {

void CTavrolinDoc::closePlayerFile() {
  m_file.close();
  m_bFileOpen = false;
}

}  // namespace tav
