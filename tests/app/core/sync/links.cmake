# The copy steps are checked on the REST backend too, against the loopback fake of the cloud services.
target_link_libraries(${target} PRIVATE lumora_fake_cloud)
