# Display bring-up, draw and display buffers, clears and raster-state registers.
target_sources(kiln PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/display.cpp
  ${CMAKE_CURRENT_LIST_DIR}/buffers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/clear.cpp
  ${CMAKE_CURRENT_LIST_DIR}/raster.cpp)
