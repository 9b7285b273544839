# The phone build: the game as WebAssembly for a phone's browser, with Debian's emscripten (no ports:
# no SDL, zlib or FreeType; the browser encodes PNG). Included by the top CMakeLists.txt when
# BRINDEL_BACKEND=web; configure it with the "web" preset. Output: ${CMAKE_BINARY_DIR}/dist, the static
# files to serve (page, program, manifest, icons, service worker).
if(NOT EMSCRIPTEN)
  message(FATAL_ERROR "BRINDEL_BACKEND=web needs emscripten's toolchain: cmake --preset web "
                      "(Debian package emscripten)")
endif()

# emscripten's JS optimizer (run when linking at -O1 and up) needs Debian's acorn module, which lives
# outside node's default search path.
find_path(BRINDEL_NODE_MODULES acorn/package.json
  PATHS /usr/share/nodejs /usr/lib/nodejs /usr/lib/node_modules /usr/local/lib/node_modules
  NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT BRINDEL_NODE_MODULES)
  message(FATAL_ERROR "acorn not found for emscripten's JS optimizer: apt-get install node-acorn")
endif()

# Translucent spans blend four pixels at a time (wasm simd128: Chrome 91, Firefox 89, Safari 16.4 and up).
target_compile_options(brindel_render PRIVATE -msimd128)

set(BRINDEL_WEB_DIST ${CMAKE_BINARY_DIR}/dist)
# An object library: every file goes into the program, test hooks and JS callbacks included, though
# only the page calls them.
brindel_layer(brindel_web platform/web OBJECT)
target_link_libraries(brindel_web PUBLIC brindel_engine brindel_render brindel_services brindel_base)
add_executable(brindel-web ${CMAKE_SOURCE_DIR}/apps/WebMain.cpp)
target_link_libraries(brindel-web PRIVATE brindel_web brindel_scenes)
set_target_properties(brindel-web PROPERTIES
  OUTPUT_NAME brindel
  SUFFIX ".js"
  RUNTIME_OUTPUT_DIRECTORY ${BRINDEL_WEB_DIST}
  CXX_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;NODE_PATH=${BRINDEL_NODE_MODULES}")
target_link_options(brindel-web PRIVATE
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=33554432
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free
  # Errors are values in this code base: nothing catches, so exceptions stay off (smaller, faster).
  -sDISABLE_EXCEPTION_CATCHING=1)

# The page, manifest and icons copied beside the program, then the service worker stamped with a
# version made from every file's hash, so a new build replaces the cache on the next visit.
file(GLOB _web_static CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/web/index.html ${CMAKE_SOURCE_DIR}/web/manifest.webmanifest
  ${CMAKE_SOURCE_DIR}/web/sw.js ${CMAKE_SOURCE_DIR}/web/icons/*.png)
add_custom_command(OUTPUT ${BRINDEL_WEB_DIST}/sw.js
  COMMAND ${CMAKE_COMMAND} -DSRC=${CMAKE_SOURCE_DIR}/web -DOUT=${BRINDEL_WEB_DIST}
          -P ${CMAKE_SOURCE_DIR}/web/dist.cmake
  DEPENDS brindel-web ${_web_static} ${CMAKE_SOURCE_DIR}/web/dist.cmake
  COMMENT "Assembling the phone build in ${BRINDEL_WEB_DIST}"
  VERBATIM)
add_custom_target(brindel-web-dist ALL DEPENDS ${BRINDEL_WEB_DIST}/sw.js)
