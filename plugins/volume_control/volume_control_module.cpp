// The volume kind is a module of its own: the sound server's client library it links, with the
// codec libraries that library pulls in, load when the volume is first asked for instead of with
// every start of the program.
#include "plugins/volume_control/volume_control_plugin.h"

#include "engine/plugin_module.h"

LUMORA_PLUGIN_MODULE(RegisterVolumeControlPlugin)
