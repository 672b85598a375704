# The storage kit: attributes in a file format of our own, atomic replaces, find_directory.
target_sources(platform PRIVATE
	${CMAKE_CURRENT_LIST_DIR}/AttributeSet.cpp
	${CMAKE_CURRENT_LIST_DIR}/File.cpp
	${CMAKE_CURRENT_LIST_DIR}/FindDirectory.cpp
	${CMAKE_CURRENT_LIST_DIR}/Node.cpp
	${CMAKE_CURRENT_LIST_DIR}/Path.cpp
	${CMAKE_CURRENT_LIST_DIR}/StorageNotice.cpp)
