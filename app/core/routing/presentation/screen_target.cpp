#include "core/routing/presentation/screen_target.h"

namespace {

std::vector<const char*>& writtenTargets() {
  static std::vector<const char*> targets;
  return targets;
}

}  // namespace

const char* screen_target_detail::enlist(const char* path) {
  writtenTargets().push_back(path);
  return path;
}

const std::vector<const char*>& ScreenTarget::written() {
  return writtenTargets();
}
