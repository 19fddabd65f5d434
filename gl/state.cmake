target_sources(kiln PRIVATE ${CMAKE_CURRENT_LIST_DIR}/context.cpp)
