# The first sign-in of a principal made by the add-school wizard, drawn by a real X server: these tests
# run once more under their own Xvfb (they skip themselves on the offscreen platform).
lumora_xvfb_run()
