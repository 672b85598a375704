# The display: windows on a screen, input routed to them, and the backends.
target_sources(platform PRIVATE
	${CMAKE_CURRENT_LIST_DIR}/Display.cpp
	${CMAKE_CURRENT_LIST_DIR}/DisplayServer.cpp
	${CMAKE_CURRENT_LIST_DIR}/HeadlessDisplay.cpp)
