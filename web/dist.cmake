# Assembles the phone build's static files (run with cmake -P): -DSRC=<repo>/web -DPAGE=<the page with
# the program inside, written by web/page.mjs> -DOUT=<dist dir>. sw.js gets the list of files to cache
# and a version made from their hashes. web/precompress.mjs then writes the .br and .gz twins.
foreach(var SRC PAGE OUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "dist.cmake needs -D${var}=...")
  endif()
endforeach()

file(MAKE_DIRECTORY ${OUT}/icons)
# The program's files of older builds, which the page now holds.
file(GLOB stale ${OUT}/brindel.*.js ${OUT}/brindel.*.wasm ${OUT}/brindel.*.js.* ${OUT}/brindel.*.wasm.*)
if(stale)
  file(REMOVE ${stale})
endif()
file(COPY ${SRC}/manifest.webmanifest DESTINATION ${OUT})
file(GLOB icons ${SRC}/icons/*.png)
file(COPY ${icons} DESTINATION ${OUT}/icons)
file(COPY_FILE ${PAGE} ${OUT}/index.html)

# Every file the game needs to start offline, in a stable order, cached at install, with the tab's icon
# the page names (the browser asks for it on every start); sw.js itself is the browser's business. The
# other icons are the browser's too (the home screen): cached when it asks for them, not downloaded by
# the install. All of them make the version.
set(files index.html manifest.webmanifest icons/icon-48.png)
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
