# The loopback fake of the cloud services the contract runs the REST backend against.
target_link_libraries(${target} PRIVATE lumora_fake_cloud)
