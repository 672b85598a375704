# The display: surfaces on a screen, input routed to them, the windows' connections to it, and
# the backends.
target_sources(platform PRIVATE
	${CMAKE_CURRENT_LIST_DIR}/Display.cpp
	${CMAKE_CURRENT_LIST_DIR}/DisplayServer.cpp
	${CMAKE_CURRENT_LIST_DIR}/HeadlessDisplay.cpp
	${CMAKE_CURRENT_LIST_DIR}/Monitor.cpp
	${CMAKE_CURRENT_LIST_DIR}/SdlDisplay.cpp
	${CMAKE_CURRENT_LIST_DIR}/ShmBufferPool.cpp
	${CMAKE_CURRENT_LIST_DIR}/TerminalDisplay.cpp
	${CMAKE_CURRENT_LIST_DIR}/WaylandConnection.cpp
	${CMAKE_CURRENT_LIST_DIR}/WaylandDisplay.cpp
	${CMAKE_CURRENT_LIST_DIR}/WaylandSeat.cpp
	${CMAKE_CURRENT_LIST_DIR}/WaylandWindow.cpp
	${CMAKE_CURRENT_LIST_DIR}/WindowConnection.cpp
	${CMAKE_CURRENT_LIST_DIR}/XMonitors.cpp)
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11 xrandr xinerama)
pkg_check_modules(WAYLAND REQUIRED IMPORTED_TARGET wayland-client wayland-cursor xkbcommon)
target_link_libraries(platform PRIVATE PkgConfig::SDL2 PkgConfig::X11 PkgConfig::WAYLAND)

# The xdg-shell protocol's client code, generated from the protocol's description.
pkg_get_variable(WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)
pkg_get_variable(WAYLAND_SCANNER wayland-scanner wayland_scanner)
if(NOT WAYLAND_PROTOCOLS_DIR OR NOT WAYLAND_SCANNER)
	message(FATAL_ERROR "wayland-protocols and wayland-scanner are needed (scripts/install-deps)")
endif()
set(xdg_shell_xml ${WAYLAND_PROTOCOLS_DIR}/stable/xdg-shell/xdg-shell.xml)
set(protocol_dir ${CMAKE_BINARY_DIR}/wayland-protocols)
add_custom_command(OUTPUT ${protocol_dir}/xdg-shell-client-protocol.h ${protocol_dir}/xdg-shell-protocol.c
	COMMAND ${CMAKE_COMMAND} -E make_directory ${protocol_dir}
	COMMAND ${WAYLAND_SCANNER} client-header ${xdg_shell_xml} ${protocol_dir}/xdg-shell-client-protocol.h
	COMMAND ${WAYLAND_SCANNER} private-code ${xdg_shell_xml} ${protocol_dir}/xdg-shell-protocol.c
	DEPENDS ${xdg_shell_xml}
	COMMENT "Generating the xdg-shell protocol code")
target_sources(platform PRIVATE ${protocol_dir}/xdg-shell-client-protocol.h
	${protocol_dir}/xdg-shell-protocol.c)
target_include_directories(platform PRIVATE ${protocol_dir})
