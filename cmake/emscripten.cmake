# The WebAssembly build (emcmake cmake ...), with Debian's emscripten: the settings
# every WebAssembly target of the project shares, the page's and the test suites'.
#
# C++ exceptions as JavaScript exceptions: the program's exit is a C++ exception, and
# wasm exceptions do not go together with Asyncify in this toolchain.
add_compile_options(-fexceptions)
add_link_options(-fexceptions -sALLOW_MEMORY_GROWTH=1 -sTOTAL_STACK=1048576)

# The console fonts the virtual PC reads, decompressed at build time (the build has no
# zlib) and embedded at the path the machine looks in by default.
set(MAPX_FONT_FILES Lat15-VGA8.psf.gz Lat15-VGA14.psf.gz Lat15-VGA16.psf.gz)
set(MAPX_FONT_SOURCE_DIR /usr/share/consolefonts CACHE PATH "Where the console fonts are read at build time")
set(MAPX_FONT_DIR ${CMAKE_BINARY_DIR}/consolefonts)
set(MAPX_FONT_OUTPUTS)
foreach(font ${MAPX_FONT_FILES})
  add_custom_command(OUTPUT ${MAPX_FONT_DIR}/${font}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${MAPX_FONT_DIR}
    COMMAND sh -c "gzip -dc \"$0\" > \"$1\"" ${MAPX_FONT_SOURCE_DIR}/${font} ${MAPX_FONT_DIR}/${font}
    DEPENDS ${MAPX_FONT_SOURCE_DIR}/${font}
    COMMENT "Decompressing the console font ${font}" VERBATIM)
  list(APPEND MAPX_FONT_OUTPUTS ${MAPX_FONT_DIR}/${font})
endforeach()
add_custom_target(mapx_fonts DEPENDS ${MAPX_FONT_OUTPUTS})

# Gives `target` the fonts at /usr/share/consolefonts in its file system.
function(mapx_embed_fonts target)
  add_dependencies(${target} mapx_fonts)
  target_link_options(${target} PRIVATE "SHELL:--embed-file ${MAPX_FONT_DIR}@/usr/share/consolefonts")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${MAPX_FONT_OUTPUTS})
endfunction()
