# Textures: names, parameters, environment and image upload.
target_sources(kiln PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/texture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/texture_upload.cpp)
