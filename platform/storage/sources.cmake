# The storage kit: attributes in a file format of our own, atomic replaces, locks that writers
# wait for a bounded time, find_directory.
target_sources(storage_kit PRIVATE
	${CMAKE_CURRENT_LIST_DIR}/AttributeSet.cpp
	${CMAKE_CURRENT_LIST_DIR}/File.cpp
	${CMAKE_CURRENT_LIST_DIR}/FileLock.cpp
	${CMAKE_CURRENT_LIST_DIR}/FilePlace.cpp
	${CMAKE_CURRENT_LIST_DIR}/FindDirectory.cpp
	${CMAKE_CURRENT_LIST_DIR}/Node.cpp
	${CMAKE_CURRENT_LIST_DIR}/Path.cpp
	${CMAKE_CURRENT_LIST_DIR}/StorageNotice.cpp)
# zlib's CRC-32 checks the attribute file.
find_package(ZLIB REQUIRED)
target_link_libraries(storage_kit PRIVATE ZLIB::ZLIB)
