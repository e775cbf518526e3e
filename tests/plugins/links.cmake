# The kinds as the host registers them (the modules among them opened from bin/data/plugins); the
# print dialog a test drives is Qt's.
target_link_libraries(${target} PRIVATE host_core Qt6::PrintSupport)
