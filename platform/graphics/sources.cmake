# Geometry, the rasterizer, fonts and PNG files: pixels that know no views, windows or screens.
target_sources(graphics_kit PRIVATE
	${CMAKE_CURRENT_LIST_DIR}/Canvas.cpp
	${CMAKE_CURRENT_LIST_DIR}/Damage.cpp
	${CMAKE_CURRENT_LIST_DIR}/Font.cpp
	${CMAKE_CURRENT_LIST_DIR}/FontCache.cpp
	${CMAKE_CURRENT_LIST_DIR}/PngFile.cpp)
target_link_libraries(graphics_kit PRIVATE PkgConfig::FREETYPE PkgConfig::FONTCONFIG PkgConfig::PNG)
