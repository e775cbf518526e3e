# The register's player page with the real media engine and its OpenGL video output, which needs a real X
# server: these tests run once more under their own Xvfb (they skip themselves on the offscreen platform).
target_link_libraries(${target} PRIVATE plugin_media_engine plugin_media_video)
lumora_xvfb_run()
