// The printing kind is a module of its own: the PDF library it renders pages with loads when a
// document is first printed instead of with every start of the program.
#include "plugins/printing/printing_plugin.h"

#include "engine/plugin_module.h"

LUMORA_PLUGIN_MODULE(RegisterPrintingPlugin)
