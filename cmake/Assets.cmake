# Fonts embedded into the binary: Comfortaa Bold for all text, Material Icons for the icon glyphs.
# Found at configure time in Debian's font packages, subset at build time with Debian's fonttools,
# then written out as C++ byte arrays by a CMake script (works the same when cross-compiling).

include(${CMAKE_CURRENT_LIST_DIR}/Require.cmake)

set(_assets_dir ${CMAKE_CURRENT_LIST_DIR})
set(_assets_out ${CMAKE_BINARY_DIR}/assets)

# The font folders are on the build host even when cross-compiling, hence NO_CMAKE_FIND_ROOT_PATH.
find_file(BRINDEL_TEXT_FONT Comfortaa-Bold.ttf
  PATHS /usr/share/fonts/truetype /usr/local/share/fonts PATH_SUFFIXES comfortaa
  NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT BRINDEL_TEXT_FONT)
  message(FATAL_ERROR "Comfortaa-Bold.ttf not found: install the Debian package fonts-comfortaa "
                      "(apt-get install fonts-comfortaa) or set BRINDEL_TEXT_FONT to the file.")
endif()
find_file(BRINDEL_ICON_FONT MaterialIcons-Regular.ttf
  PATHS /usr/share/fonts/truetype /usr/local/share/fonts PATH_SUFFIXES material-design-icons-iconfont
  NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT BRINDEL_ICON_FONT)
  message(FATAL_ERROR "MaterialIcons-Regular.ttf not found: install the Debian package "
                      "fonts-material-design-icons-iconfont or set BRINDEL_ICON_FONT to the file.")
endif()

# What French text needs: Latin-1, œ Œ Ÿ, quotes and guillemets, dashes, ellipsis, bullet, euro.
# U+FFFD is asked for too; fonts without it show the missing-glyph box instead.
set(BRINDEL_TEXT_UNICODES
  "U+0020-007E,U+00A0-00FF,U+0152-0153,U+0178,U+2013-2014,U+2018-2019,U+201C-201E,U+2022,U+2026,U+2039-203A,U+20AC,U+FFFD")
# One codepoint per gfx::Icon, in enum order; platform/render/Icons.cpp holds the same table.
set(BRINDEL_ICON_UNICODES
  "U+E86C,U+EBCB,U+E80D,U+E838,U+E5CD,U+E145,U+E872,U+E037,U+EA19,U+E80B,U+E0BF,U+EA28,U+E9BA,U+E042,U+E88A,U+E5C4,U+E425,U+E7FD,U+E32C,U+E166,U+E8B8,U+E3C9,U+E5C8")

# Debian's own interpreter: another python3 may come first on PATH without Debian's fonttools.
find_program(BRINDEL_FONT_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
set(_have_fonttools OFF)
if(BRINDEL_FONT_PYTHON)
  execute_process(COMMAND ${BRINDEL_FONT_PYTHON} -c "import fontTools.subset"
    RESULT_VARIABLE _ft_rc OUTPUT_QUIET ERROR_QUIET)
  if(_ft_rc EQUAL 0)
    set(_have_fonttools ON)
  endif()
endif()
# Without it the full font files would go in, with only part of their kerning: other pictures.
brindel_require(${_have_fonttools} "fontTools for ${BRINDEL_FONT_PYTHON}" python3-fonttools)

# Hinting is dropped (stb_truetype ignores it); the name table keeps copyright and licence.
set(_subset_common --no-hinting --notdef-outline --name-IDs=0,1,2,3,4,5,6,13,14)

# brindel_embed_font(<symbol> <font> <unicodes> <flatten kerning ON/OFF> <more subset args...>)
# adds <symbol>.cpp, defining brindel::assets::<symbol> and <symbol>Size, to brindel_assets.
function(brindel_embed_font symbol font unicodes flatten)
  get_filename_component(stem ${font} NAME_WE)
  set(subset ${_assets_out}/${stem}.subset.ttf)
  set(cmds COMMAND ${BRINDEL_FONT_PYTHON} -m fontTools.subset ${font} --unicodes=${unicodes}
                   ${_subset_common} ${ARGN} --output-file=${subset})
  set(embedded ${_assets_out}/${stem}.ttf)
  if(flatten)
    # The text font is also the name field's font in the browser: its line box must hold the accents.
    set(kerned ${_assets_out}/${stem}.kern.ttf)
    list(APPEND cmds COMMAND ${BRINDEL_FONT_PYTHON} ${_assets_dir}/FlattenKern.py ${subset} ${kerned}
                     COMMAND ${BRINDEL_FONT_PYTHON} ${_assets_dir}/FontLineBox.py ${kerned} ${embedded})
  else()
    list(APPEND cmds COMMAND ${CMAKE_COMMAND} -E copy ${subset} ${embedded})
  endif()
  add_custom_command(OUTPUT ${embedded}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_assets_out}
    ${cmds}
    DEPENDS ${font} ${_assets_dir}/FlattenKern.py ${_assets_dir}/FontLineBox.py ${_assets_dir}/Assets.cmake
    COMMENT "Subsetting ${stem}"
    VERBATIM)
  set(cpp ${_assets_out}/${symbol}.cpp)
  add_custom_command(OUTPUT ${cpp}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${embedded} -DOUTPUT=${cpp} -DSYMBOL=${symbol}
            -P ${_assets_dir}/EmbedFile.cmake
    DEPENDS ${embedded} ${_assets_dir}/EmbedFile.cmake
    COMMENT "Embedding ${stem}"
    VERBATIM)
  target_sources(brindel_assets PRIVATE ${cpp})
endfunction()

add_library(brindel_assets STATIC)
# Text: keep only kerning from the layout tables, flattened into 'kern' for stb_truetype.
brindel_embed_font(textFont ${BRINDEL_TEXT_FONT} ${BRINDEL_TEXT_UNICODES} ON
  --layout-features=kern --drop-tables+=GSUB,DSIG)
# Icons: looked up by codepoint, so the ligature tables go.
brindel_embed_font(iconFont ${BRINDEL_ICON_FONT} ${BRINDEL_ICON_UNICODES} OFF
  --drop-tables+=GSUB,GPOS,GDEF,DSIG)
