# Messages, handlers, loopers, messengers, the application and its clipboard.
target_sources(platform PRIVATE
	${CMAKE_CURRENT_LIST_DIR}/Activity.cpp
	${CMAKE_CURRENT_LIST_DIR}/Application.cpp
	${CMAKE_CURRENT_LIST_DIR}/Clipboard.cpp
	${CMAKE_CURRENT_LIST_DIR}/Handler.cpp
	${CMAKE_CURRENT_LIST_DIR}/Looper.cpp
	${CMAKE_CURRENT_LIST_DIR}/Message.cpp
	${CMAKE_CURRENT_LIST_DIR}/Messenger.cpp)
