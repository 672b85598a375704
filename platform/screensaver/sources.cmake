target_sources(screensaver_kit PRIVATE ${CMAKE_CURRENT_LIST_DIR}/ScreenSaver.cpp)
