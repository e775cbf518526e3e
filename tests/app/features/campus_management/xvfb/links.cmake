# The pictures are taken under their own Xvfb, where text and emoji are drawn by a real X server's fonts
# as on a school PC (they skip themselves on the offscreen platform).
lumora_xvfb_run()
