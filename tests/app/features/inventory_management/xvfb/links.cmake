# The inventory screens pictured under a real X server, where text is shaped and drawn by its fonts as on
# a school PC: these tests run once more under their own Xvfb (they skip themselves on the offscreen
# platform).
lumora_xvfb_run()
