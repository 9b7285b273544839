# Fails on any include of FILES whose path climbs out of its folder ("../"): such a path gets around the
# include folders each library sees. Touches STAMP when all is well.
foreach(f IN LISTS FILES)
  file(STRINGS ${f} climbing REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]*\\.\\./")
  if(climbing)
    message(FATAL_ERROR "${f}: ${climbing}\n"
                        "include from the root of the sources instead (\"platform/...\"), so the build "
                        "holds the layers")
  endif()
endforeach()
file(TOUCH ${STAMP})
