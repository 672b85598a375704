# The display: surfaces on a screen, input routed to them, the windows' connections to it, and
# the backends.
target_sources(display_kit PRIVATE
	${CMAKE_CURRENT_LIST_DIR}/BackendModule.cpp
	${CMAKE_CURRENT_LIST_DIR}/Display.cpp
	${CMAKE_CURRENT_LIST_DIR}/DisplayServer.cpp
	${CMAKE_CURRENT_LIST_DIR}/headless/HeadlessDisplay.cpp
	${CMAKE_CURRENT_LIST_DIR}/MemoryFrameBuffer.cpp
	${CMAKE_CURRENT_LIST_DIR}/Monitor.cpp
	${CMAKE_CURRENT_LIST_DIR}/terminal/TerminalDisplay.cpp
	${CMAKE_CURRENT_LIST_DIR}/terminal/TerminalEncoder.cpp
	${CMAKE_CURRENT_LIST_DIR}/terminal/TerminfoColours.cpp
	${CMAKE_CURRENT_LIST_DIR}/WindowConnection.cpp)
# The terminal's colours from its terminfo description.
pkg_check_modules(TINFO REQUIRED IMPORTED_TARGET tinfo)
target_link_libraries(display_kit PRIVATE ${CMAKE_DL_LIBS} PkgConfig::TINFO)

# The desktop backends are modules of their own beside libplatform.so, loaded as a display is
# opened (BackendModule.h): commands that open none load none of their libraries, and every
# command starts sooner. Each exports its opening function alone.
function(add_backend_module target)
	add_library(${target} MODULE ${ARGN})
	link_platform(${target} display)
	set_target_properties(${target} PROPERTIES OUTPUT_NAME ${target} PREFIX "lib"
		CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
endfunction()
add_backend_module(platform-x11
	${CMAKE_CURRENT_LIST_DIR}/x11/XDisplay.cpp
	${CMAKE_CURRENT_LIST_DIR}/x11/XKeyboard.cpp
	${CMAKE_CURRENT_LIST_DIR}/x11/XMonitors.cpp
	${CMAKE_CURRENT_LIST_DIR}/x11/XPresenter.cpp
	${CMAKE_CURRENT_LIST_DIR}/x11/XWindowManager.cpp)
add_backend_module(platform-wayland
	${CMAKE_CURRENT_LIST_DIR}/wayland/DamageRequests.cpp
	${CMAKE_CURRENT_LIST_DIR}/wayland/ShmBufferPool.cpp
	${CMAKE_CURRENT_LIST_DIR}/wayland/WaylandConnection.cpp
	${CMAKE_CURRENT_LIST_DIR}/wayland/WaylandDisplay.cpp
	${CMAKE_CURRENT_LIST_DIR}/wayland/WaylandSeat.cpp
	${CMAKE_CURRENT_LIST_DIR}/wayland/WaylandWindow.cpp)
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11 xext xrandr xinerama)
pkg_check_modules(WAYLAND REQUIRED IMPORTED_TARGET wayland-client wayland-cursor xkbcommon libdecor-0)
target_link_libraries(platform-x11 PRIVATE PkgConfig::X11)
target_link_libraries(platform-wayland PRIVATE PkgConfig::WAYLAND)

# The client code of the protocols beyond the core: xdg-shell for windows, xdg-output for where
# the outputs lie, xdg-decoration for frames drawn by the compositor.
pkg_get_variable(WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)
pkg_get_variable(WAYLAND_SCANNER wayland-scanner wayland_scanner)
if(NOT WAYLAND_PROTOCOLS_DIR OR NOT WAYLAND_SCANNER)
	message(FATAL_ERROR "wayland-protocols and wayland-scanner are needed (scripts/install-deps)")
endif()
set(protocol_dir ${CMAKE_BINARY_DIR}/wayland-protocols)
foreach(protocol stable/xdg-shell/xdg-shell unstable/xdg-output/xdg-output-unstable-v1
		unstable/xdg-decoration/xdg-decoration-unstable-v1)
	get_filename_component(name ${protocol} NAME)
	set(xml ${WAYLAND_PROTOCOLS_DIR}/${protocol}.xml)
	add_custom_command(OUTPUT ${protocol_dir}/${name}-client-protocol.h ${protocol_dir}/${name}-protocol.c
		COMMAND ${CMAKE_COMMAND} -E make_directory ${protocol_dir}
		COMMAND ${WAYLAND_SCANNER} client-header ${xml} ${protocol_dir}/${name}-client-protocol.h
		COMMAND ${WAYLAND_SCANNER} private-code ${xml} ${protocol_dir}/${name}-protocol.c
		DEPENDS ${xml}
		COMMENT "Generating the ${name} protocol code")
	target_sources(platform-wayland PRIVATE ${protocol_dir}/${name}-client-protocol.h
		${protocol_dir}/${name}-protocol.c)
endforeach()
target_include_directories(platform-wayland PRIVATE ${protocol_dir})
