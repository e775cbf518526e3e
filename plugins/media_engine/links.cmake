pkg_check_modules(MPV REQUIRED IMPORTED_TARGET mpv)
target_link_libraries(plugin_${name} PUBLIC PkgConfig::MPV)
# The player is loaded with its video output, in the media_video module: the output draws through
# the player's own libmpv handle, so both need the one copy of the player's type.
set(plugin_in_module media_video)
