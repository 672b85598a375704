# Messages, handlers, loopers, messengers, the application, its clipboard, and the hooks through
# which the layers above give it its main loop and its windows.
target_sources(app_kit PRIVATE
	${CMAKE_CURRENT_LIST_DIR}/Activity.cpp
	${CMAKE_CURRENT_LIST_DIR}/Application.cpp
	${CMAKE_CURRENT_LIST_DIR}/Clipboard.cpp
	${CMAKE_CURRENT_LIST_DIR}/Handler.cpp
	${CMAKE_CURRENT_LIST_DIR}/Looper.cpp
	${CMAKE_CURRENT_LIST_DIR}/MainLoop.cpp
	${CMAKE_CURRENT_LIST_DIR}/Message.cpp
	${CMAKE_CURRENT_LIST_DIR}/Messenger.cpp
	${CMAKE_CURRENT_LIST_DIR}/WindowRegistry.cpp)
