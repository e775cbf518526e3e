# The lesson player plays real MP3 files once through libmpv with null outputs.
target_link_libraries(${target} PRIVATE plugin_media_engine)
