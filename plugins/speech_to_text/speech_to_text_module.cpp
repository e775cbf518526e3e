// Speech recognition is a module of its own: pocketsphinx, its model and Qt Multimedia's input load
// when a component first asks for the recogniser instead of with every start of the program.
#include "plugins/speech_to_text/speech_to_text_plugin.h"

#include "engine/plugin_module.h"

LUMORA_PLUGIN_MODULE(RegisterSpeechToTextPlugin)
