# Assembles the phone build's static files (run with cmake -P): -DSRC=<repo>/web -DPROGRAM=<dir of the
# linked brindel.wasm and of brindel.min.js, its loader minified by web/minify.mjs> -DOUT=<dist dir>. The program goes in under names carrying its
# content hash (brindel.<hash>.js, brindel.<hash>.wasm: cached for a year, never stale), the page is
# stamped with those names, and sw.js gets the list of files to cache and a version made from their
# hashes. web/precompress.mjs then writes the .br and .gz twins.
foreach(var SRC PROGRAM OUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "dist.cmake needs -D${var}=...")
  endif()
endforeach()

file(MAKE_DIRECTORY ${OUT}/icons)
file(GLOB stale ${OUT}/brindel.js ${OUT}/brindel.wasm ${OUT}/brindel.*.js ${OUT}/brindel.*.wasm)
if(stale)
  file(REMOVE ${stale})
endif()
file(COPY ${SRC}/manifest.webmanifest DESTINATION ${OUT})
file(GLOB icons ${SRC}/icons/*.png)
file(COPY ${icons} DESTINATION ${OUT}/icons)

file(SHA256 ${PROGRAM}/brindel.wasm wasm_hash)
string(SUBSTRING ${wasm_hash} 0 12 wasm_hash)
set(wasm brindel.${wasm_hash}.wasm)
file(COPY_FILE ${PROGRAM}/brindel.wasm ${OUT}/${wasm})

# emscripten's loader names the wasm file in one string literal.
file(READ ${PROGRAM}/brindel.min.js js)
string(FIND "${js}" "\"brindel.wasm\"" at)
if(at EQUAL -1)
  message(FATAL_ERROR "dist.cmake: brindel.min.js does not name \"brindel.wasm\"; the loader changed")
endif()
string(REPLACE "\"brindel.wasm\"" "\"${wasm}\"" js "${js}")
string(SHA256 js_hash "${js}")
string(SUBSTRING ${js_hash} 0 12 js_hash)
set(script brindel.${js_hash}.js)
file(WRITE ${OUT}/${script} "${js}")

file(READ ${SRC}/index.html page)
foreach(name brindel.js brindel.wasm)
  string(FIND "${page}" "\"${name}\"" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "dist.cmake: index.html does not name \"${name}\"")
  endif()
endforeach()
string(REPLACE "\"brindel.js\"" "\"${script}\"" page "${page}")
string(REPLACE "\"brindel.wasm\"" "\"${wasm}\"" page "${page}")
file(WRITE ${OUT}/index.html "${page}")

# Every file the game needs to start offline, in a stable order, cached at install, with the tab's icon
# the page names (the browser asks for it on every start); sw.js itself is the browser's business. The
# other icons are the browser's too (the home screen): cached when it asks for them, not downloaded by
# the install. All of them make the version.
set(files index.html ${script} ${wasm} manifest.webmanifest icons/icon-48.png)
set(icon_files "")
foreach(icon ${icons})
  get_filename_component(name ${icon} NAME)
  if(NOT name STREQUAL "icon-48.png")
    list(APPEND icon_files icons/${name})
  endif()
endforeach()

set(hashes "")
set(list "")
foreach(f ${files} ${icon_files})
  if(NOT EXISTS ${OUT}/${f})
    message(FATAL_ERROR "dist.cmake: ${OUT}/${f} is missing")
  endif()
  file(SHA256 ${OUT}/${f} h)
  string(APPEND hashes "${f}:${h}\n")
endforeach()
# The page is cached as "./", under which every visit asks for it.
list(REMOVE_ITEM files index.html)
foreach(f ${files})
  string(APPEND list "  \"./${f}\",\n")
endforeach()
file(READ ${SRC}/sw.js template)
string(SHA256 version "${hashes}${template}")
string(SUBSTRING ${version} 0 16 version)
string(REPLACE "\"__VERSION__\"" "\"${version}\"" out "${template}")
string(REPLACE "  \"__FILES__\",\n" "  \"./\",\n${list}" out "${out}")
file(WRITE ${OUT}/sw.js "${out}")
