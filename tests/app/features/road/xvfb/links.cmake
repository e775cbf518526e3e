# The road of a new school, from the first administrator to a teacher's first lesson, with the real
# media engine and its OpenGL video output on a PC without a sound device: these tests run once more
# under their own Xvfb (they skip themselves on the offscreen platform).
target_link_libraries(${target} PRIVATE plugin_media_engine plugin_media_video)
lumora_xvfb_run()
