#pragma once

// One running total of lesson watching on this machine, for every user together,
// in the "settings" box under "watch_sec_total". Never reset.
class WatchTime {
 public:
  static constexpr const char* kKey = "watch_sec_total";

  // Adds whole seconds; a failure (box closed, a stored non-number) loses them silently.
  static void addSeconds(int seconds);
  // The total in minutes, halves rounded away from zero; 0 on any failure.
  static int minutes();
};
