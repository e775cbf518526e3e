// The web view kind is a module of its own: the browser engine it links, and the graphics driver that
// engine starts, load when a page first asks for a view instead of with every start of the program.
#include "plugins/html_webview/html_webview_plugin.h"

#include "engine/plugin_module.h"

LUMORA_PLUGIN_MODULE(RegisterHtmlWebviewPlugin)
