# Geometry pipeline and matrix stacks: primitive assembly, current colour and texture
# coordinates, vertex transform and emission, matrix commands.
target_sources(kiln PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/vertex.cpp
  ${CMAKE_CURRENT_LIST_DIR}/color.cpp
  ${CMAKE_CURRENT_LIST_DIR}/emit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/matrix.cpp)
