# Sources of this kit: target_sources(platform PRIVATE ${CMAKE_CURRENT_LIST_DIR}/File.cpp)
