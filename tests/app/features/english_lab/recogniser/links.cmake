# The lab's phrase list heard by the real recogniser, from speech the text-to-speech plugin makes.
target_link_libraries(${target} PRIVATE plugin_speech_to_text plugin_language_tts)
