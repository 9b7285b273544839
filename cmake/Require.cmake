# What the build needs and cannot find stops the configure step, naming the Debian packages that bring
# it: nothing is left out quietly, and no picture or figure changes because a piece was missing.
include_guard(GLOBAL)

# brindel_require(<found> <what> <debian packages...>): <found> is a value (a path, TRUE, FALSE...).
function(brindel_require found what)
  if(NOT found)
    list(JOIN ARGN " " debs)
    message(FATAL_ERROR "${what} not found: install the Debian packages ${debs}\n"
                        "  sudo apt-get install -y ${debs}\n"
                        "(./brindel installs them when run as root)")
  endif()
endfunction()

# brindel_require_modules(<prefix> MODULES <pkg-config modules...> DEBS <debian packages...>)
# defines PkgConfig::<prefix>.
macro(brindel_require_modules prefix)
  cmake_parse_arguments(_req "" "" "MODULES;DEBS" ${ARGN})
  pkg_check_modules(${prefix} QUIET IMPORTED_TARGET ${_req_MODULES})
  brindel_require("${${prefix}_FOUND}" "pkg-config modules ${_req_MODULES}" ${_req_DEBS})
endmacro()

# brindel_require_program(<variable> <program> <debian packages...>)
function(brindel_require_program var program)
  find_program(${var} ${program})
  brindel_require("${${var}}" "the program ${program}" ${ARGN})
endfunction()

# brindel_require_file(<path> <debian packages...>): a data file the programs read at run time.
function(brindel_require_file path)
  set(found FALSE)
  if(EXISTS ${path})
    set(found TRUE)
  endif()
  brindel_require(${found} "${path}" ${ARGN})
endfunction()
