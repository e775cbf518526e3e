# The ERP pages pictured under a real X server, where the charts module draws with Qt Charts as on a
# school PC: these tests run once more under their own Xvfb (they skip themselves on the offscreen
# platform).
lumora_xvfb_run()
