# The face screens' pictures are taken once more under their own Xvfb, where text and emoji are drawn by a
# real X server's fonts as on a school PC (they skip themselves on the offscreen platform).
lumora_xvfb_run()
# The camera road takes its pictures through the real camera plugin, from a photo file.
target_link_libraries(${target} PRIVATE plugin_camera)
