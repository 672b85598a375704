target_sources(kernel_kit PRIVATE ${CMAKE_CURRENT_LIST_DIR}/OS.cpp)
target_link_libraries(kernel_kit PUBLIC Threads::Threads)
