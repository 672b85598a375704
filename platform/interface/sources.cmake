# Sources of this kit: target_sources(platform PRIVATE ${CMAKE_CURRENT_LIST_DIR}/File.cpp)

# Rasterizer, fonts, view drawing and PNG files.
target_sources(platform PRIVATE
	${CMAKE_CURRENT_LIST_DIR}/Canvas.cpp
	${CMAKE_CURRENT_LIST_DIR}/Font.cpp
	${CMAKE_CURRENT_LIST_DIR}/FontCache.cpp
	${CMAKE_CURRENT_LIST_DIR}/PngFile.cpp
	${CMAKE_CURRENT_LIST_DIR}/ViewDrawing.cpp)
target_link_libraries(platform PRIVATE PkgConfig::FREETYPE PkgConfig::FONTCONFIG PkgConfig::PNG)
