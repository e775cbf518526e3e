// The camera is a module of its own: Qt Multimedia's camera and decoding libraries load when a face
// page first asks for a camera instead of with every start of the program.
#include "plugins/camera/camera_plugin.h"

#include "engine/plugin_module.h"

LUMORA_PLUGIN_MODULE(RegisterCameraPlugin)
