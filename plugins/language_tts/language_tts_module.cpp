// Text-to-speech is a module of its own: libespeak-ng, its voice data and Qt Multimedia load when the
// first component asks for a voice instead of with every start of the program.
#include "plugins/language_tts/language_tts_plugin.h"

#include "engine/plugin_module.h"

LUMORA_PLUGIN_MODULE(RegisterLanguageTtsPlugin)
