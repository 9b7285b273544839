# Assembles the phone build's static files (run with cmake -P): -DSRC=<repo>/web -DOUT=<dist dir>, where
# the build already wrote brindel.js and brindel.wasm. Copies the page, manifest and icons, then writes
# sw.js with the list of files to cache and a version made from their hashes.
foreach(var SRC OUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "dist.cmake needs -D${var}=...")
  endif()
endforeach()

file(MAKE_DIRECTORY ${OUT}/icons)
file(COPY ${SRC}/index.html ${SRC}/manifest.webmanifest DESTINATION ${OUT})
file(GLOB icons ${SRC}/icons/*.png)
file(COPY ${icons} DESTINATION ${OUT}/icons)

# Every file the first visit may need, in a stable order; sw.js itself is the browser's business.
set(files index.html brindel.js brindel.wasm manifest.webmanifest)
foreach(icon ${icons})
  get_filename_component(name ${icon} NAME)
  list(APPEND files icons/${name})
endforeach()

set(hashes "")
set(list "")
foreach(f ${files})
  if(NOT EXISTS ${OUT}/${f})
    message(FATAL_ERROR "dist.cmake: ${OUT}/${f} is missing")
  endif()
  file(SHA256 ${OUT}/${f} h)
  string(APPEND hashes "${f}:${h}\n")
  string(APPEND list "  \"./${f}\",\n")
endforeach()
file(READ ${SRC}/sw.js template)
string(SHA256 version "${hashes}${template}")
string(SUBSTRING ${version} 0 16 version)
string(REPLACE "\"__VERSION__\"" "\"${version}\"" out "${template}")
string(REPLACE "  \"__FILES__\",\n" "  \"./\",\n${list}" out "${out}")
file(WRITE ${OUT}/sw.js "${out}")
