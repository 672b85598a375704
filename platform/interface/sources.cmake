# Views and windows: the tree, geometry, input and updates, and the screen they are on.
target_sources(interface_kit PRIVATE
	${CMAKE_CURRENT_LIST_DIR}/DeviceMap.cpp
	${CMAKE_CURRENT_LIST_DIR}/Screen.cpp
	${CMAKE_CURRENT_LIST_DIR}/View.cpp
	${CMAKE_CURRENT_LIST_DIR}/ViewDrawing.cpp
	${CMAKE_CURRENT_LIST_DIR}/Window.cpp)

# Controls.
target_sources(interface_kit PRIVATE
	${CMAKE_CURRENT_LIST_DIR}/Alert.cpp
	${CMAKE_CURRENT_LIST_DIR}/Box.cpp
	${CMAKE_CURRENT_LIST_DIR}/Button.cpp
	${CMAKE_CURRENT_LIST_DIR}/CheckBox.cpp
	${CMAKE_CURRENT_LIST_DIR}/ColorControl.cpp
	${CMAKE_CURRENT_LIST_DIR}/Control.cpp
	${CMAKE_CURRENT_LIST_DIR}/ControlLook.cpp
	${CMAKE_CURRENT_LIST_DIR}/Invoker.cpp
	${CMAKE_CURRENT_LIST_DIR}/Menu.cpp
	${CMAKE_CURRENT_LIST_DIR}/MenuField.cpp
	${CMAKE_CURRENT_LIST_DIR}/MenuItem.cpp
	${CMAKE_CURRENT_LIST_DIR}/PopUpMenu.cpp
	${CMAKE_CURRENT_LIST_DIR}/Slider.cpp
	${CMAKE_CURRENT_LIST_DIR}/StringView.cpp
	${CMAKE_CURRENT_LIST_DIR}/TextControl.cpp)
