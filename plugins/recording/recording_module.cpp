// Recording is a module of its own: Qt Multimedia's input loads when a component first asks for the
// recorder instead of with every start of the program.
#include "plugins/recording/recording_plugin.h"

#include "engine/plugin_module.h"

LUMORA_PLUGIN_MODULE(RegisterRecordingPlugin)
