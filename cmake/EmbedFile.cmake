# Turns a binary file into a C++ source holding it as a byte array (run with cmake -P).
# Plain CMake so it runs the same when cross-compiling: no tool has to be built for the host.
# -DINPUT=file -DOUTPUT=file.cpp -DSYMBOL=name (in namespace brindel::assets, plus name##Size).
foreach(var INPUT OUTPUT SYMBOL)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "EmbedFile.cmake needs -D${var}=...")
  endif()
endforeach()

file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hexlen)
if(hexlen EQUAL 0)
  message(FATAL_ERROR "EmbedFile.cmake: ${INPUT} is empty")
endif()
math(EXPR size "${hexlen} / 2")
# 16 bytes a line keeps the file diffable and the compiler happy.
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n" bytes "${bytes}")
get_filename_component(name "${INPUT}" NAME)

file(WRITE "${OUTPUT}"
"// Generated from ${name} by cmake/EmbedFile.cmake; do not edit.
#include <cstddef>

namespace brindel::assets {
extern const unsigned char ${SYMBOL}[];
extern const std::size_t ${SYMBOL}Size;
alignas(4) const unsigned char ${SYMBOL}[] = {
${bytes}
};
const std::size_t ${SYMBOL}Size = ${size};
} // namespace brindel::assets
")
