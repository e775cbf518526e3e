# Pictures of the voice sheet drawn by a real X server (they skip themselves on the offscreen platform).
lumora_xvfb_run()
