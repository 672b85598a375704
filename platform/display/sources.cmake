# The display: surfaces on a screen, input routed to them, the windows' connections to it, and
# the backends.
target_sources(platform PRIVATE
	${CMAKE_CURRENT_LIST_DIR}/Display.cpp
	${CMAKE_CURRENT_LIST_DIR}/DisplayServer.cpp
	${CMAKE_CURRENT_LIST_DIR}/HeadlessDisplay.cpp
	${CMAKE_CURRENT_LIST_DIR}/MemoryFrameBuffer.cpp
	${CMAKE_CURRENT_LIST_DIR}/Monitor.cpp
	${CMAKE_CURRENT_LIST_DIR}/SdlDisplay.cpp
	${CMAKE_CURRENT_LIST_DIR}/TerminalDisplay.cpp
	${CMAKE_CURRENT_LIST_DIR}/TerminalEncoder.cpp
	${CMAKE_CURRENT_LIST_DIR}/WindowConnection.cpp
	${CMAKE_CURRENT_LIST_DIR}/XMonitors.cpp
	${CMAKE_CURRENT_LIST_DIR}/XPresenter.cpp)
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11 xext xrandr xinerama)
target_link_libraries(platform PRIVATE PkgConfig::SDL2 PkgConfig::X11)
