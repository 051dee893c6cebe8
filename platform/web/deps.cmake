# libpng and zlib as scripts/web-deps.sh builds them for the web, under the
# name the native build gives libpng.
set(QUORVEL_WEB_DEPS ${CMAKE_SOURCE_DIR}/build-web/deps CACHE PATH "libpng and zlib built for the web")
add_library(PkgConfig::PNG INTERFACE IMPORTED)
target_include_directories(PkgConfig::PNG INTERFACE ${QUORVEL_WEB_DEPS}/include)
target_link_libraries(PkgConfig::PNG INTERFACE ${QUORVEL_WEB_DEPS}/lib/libpng.a ${QUORVEL_WEB_DEPS}/lib/libz.a)
