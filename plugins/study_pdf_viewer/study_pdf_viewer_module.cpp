// The PDF viewer is a module of its own: Qt's PDF library and the PDF engine it carries load when the
// first PDF is shown instead of with every start of the program.
#include "plugins/study_pdf_viewer/qt_pdf_page_view.h"

#include "engine/plugin_module.h"

LUMORA_PLUGIN_MODULE(RegisterStudyPdfViewerPlugin)
