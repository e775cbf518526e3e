# English speech for the recogniser is made by the text-to-speech plugin.
target_link_libraries(${target} PRIVATE plugin_speech_to_text plugin_language_tts)
