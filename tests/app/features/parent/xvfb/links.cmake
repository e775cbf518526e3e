# A parent's road and a principal's gallery on the real route table under a real X server: these tests
# run once more under their own Xvfb (they skip themselves on the offscreen platform).
lumora_xvfb_run()
