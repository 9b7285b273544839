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

find_program(BRINDEL_NODE node NO_CMAKE_FIND_ROOT_PATH REQUIRED)
# The loader is minified by Debian's terser (web/minify.mjs).
find_path(BRINDEL_TERSER terser/package.json PATHS ${BRINDEL_NODE_MODULES} NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
brindel_require("${BRINDEL_TERSER}" "terser for node" node-terser)
# The gzip twins of the program (web/precompress.mjs).
find_program(BRINDEL_ZOPFLI zopfli NO_CMAKE_FIND_ROOT_PATH)
brindel_require("${BRINDEL_ZOPFLI}" "the program zopfli" zopfli)

# Translucent spans blend four pixels at a time (wasm simd128: Chrome 91, Firefox 89, Safari 16.4 and up).
# Drawing is where the time goes and keeps -O3; the rest is built for size, a smaller first download.
target_compile_options(brindel_render PRIVATE -msimd128)
# The canvas too: any inline pixel code it takes from the drawing library is then the vector one, where
# a scalar copy built here could be the one the linker keeps for every caller.
target_compile_options(brindel_ui PRIVATE -msimd128)
# The frame's fills and row copies as memory.fill and memory.copy (bulk memory: Chrome 75, Firefox 79,
# Safari 15), several times faster than libc's loops over a 10 MB frame. Not the whole library: its
# thread-local glyph caches would then need wasm threads.
set_source_files_properties(${CMAKE_SOURCE_DIR}/platform/render/Framebuffer.cpp TARGET_DIRECTORY brindel_render
  PROPERTIES COMPILE_OPTIONS -mbulk-memory)
# Laying text out and rasterizing glyphs run once for what is then kept; the glyphs are drawn by Ink.cpp.
set_source_files_properties(${CMAKE_SOURCE_DIR}/platform/render/Text.cpp
  ${CMAKE_SOURCE_DIR}/platform/render/FontFace.cpp TARGET_DIRECTORY brindel_render PROPERTIES COMPILE_OPTIONS -Os)
foreach(_lib brindel_base brindel_ui brindel_services brindel_engine brindel_store brindel_scripts brindel_save
             brindel_scenes)
  target_compile_options(${_lib} PRIVATE -Os)
endforeach()

set(BRINDEL_WEB_DIST ${CMAKE_BINARY_DIR}/dist)
# An object library: every file goes into the program, test hooks and JS callbacks included, though
# only the page calls them.
brindel_layer(brindel_web platform/web OBJECT)
target_link_libraries(brindel_web PUBLIC brindel_engine brindel_render brindel_services brindel_base)
add_executable(brindel-web ${CMAKE_SOURCE_DIR}/apps/WebMain.cpp)
target_link_libraries(brindel-web PRIVATE brindel_web brindel_scenes)
target_compile_options(brindel_web PRIVATE -Os)
set_target_properties(brindel-web PROPERTIES
  OUTPUT_NAME brindel
  SUFFIX ".js"
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/program
  CXX_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;NODE_PATH=${BRINDEL_NODE_MODULES}")
target_link_options(brindel-web PRIVATE
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=33554432
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free
  # A smaller allocator, a smaller first download; drawing allocates nothing per pixel, frames time the same.
  -sMALLOC=emmalloc
  # Errors are values in this code base: nothing catches, so exceptions stay off (smaller, faster).
  -sDISABLE_EXCEPTION_CATCHING=1
  # Files are kept in memory by the back end itself (WebFiles.cpp): no emscripten file system, a loader
  # half the size and nothing to set up before the first frame.
  -sFILESYSTEM=0)

# The loader minified, then put inside the page with the program; the manifest and icons beside it, the
# service worker stamped with a version made from every file's hash (a new build replaces the cache on
# the next visit) and minified, then the brotli and gzip twins of every text file.
file(GLOB _web_static CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/web/index.html ${CMAKE_SOURCE_DIR}/web/manifest.webmanifest
  ${CMAKE_SOURCE_DIR}/web/sw.js ${CMAKE_SOURCE_DIR}/web/icons/*.png)
add_custom_command(OUTPUT ${BRINDEL_WEB_DIST}/sw.js
  COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=${BRINDEL_NODE_MODULES}
          ${BRINDEL_NODE} ${CMAKE_SOURCE_DIR}/web/minify.mjs ${CMAKE_BINARY_DIR}/program/brindel.js
          ${CMAKE_BINARY_DIR}/program/brindel.min.js
  COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=${BRINDEL_NODE_MODULES}
          ${BRINDEL_NODE} ${CMAKE_SOURCE_DIR}/web/page.mjs ${CMAKE_SOURCE_DIR}/web/index.html
          ${CMAKE_BINARY_DIR}/program/brindel.min.js ${CMAKE_BINARY_DIR}/program/brindel.wasm
          ${CMAKE_BINARY_DIR}/program/index.html
  COMMAND ${CMAKE_COMMAND} -DSRC=${CMAKE_SOURCE_DIR}/web -DPAGE=${CMAKE_BINARY_DIR}/program/index.html
          -DOUT=${BRINDEL_WEB_DIST} -P ${CMAKE_SOURCE_DIR}/web/dist.cmake
  COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=${BRINDEL_NODE_MODULES}
          ${BRINDEL_NODE} ${CMAKE_SOURCE_DIR}/web/minify.mjs ${BRINDEL_WEB_DIST}/sw.js ${BRINDEL_WEB_DIST}/sw.js
  COMMAND ${BRINDEL_NODE} ${CMAKE_SOURCE_DIR}/web/precompress.mjs ${BRINDEL_WEB_DIST}
  DEPENDS brindel-web ${_web_static} ${CMAKE_SOURCE_DIR}/web/dist.cmake ${CMAKE_SOURCE_DIR}/web/precompress.mjs
          ${CMAKE_SOURCE_DIR}/web/minify.mjs ${CMAKE_SOURCE_DIR}/web/page.mjs
  COMMENT "Assembling the phone build in ${BRINDEL_WEB_DIST}"
  VERBATIM)
add_custom_target(brindel-web-dist ALL DEPENDS ${BRINDEL_WEB_DIST}/sw.js)
