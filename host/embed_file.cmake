# Writes the bytes of IN as a C++ array NAME (with NAME_size) in namespace host, to OUT:
# a file the build makes carried in the executable itself.
file(READ "${IN}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n  " bytes "${bytes}")
file(WRITE "${OUT}"
     "// Made by the build from ${IN}.\n#include <cstddef>\n#include <cstdint>\n\nnamespace host {\n"
     "extern const uint8_t ${NAME}[];\nextern const std::size_t ${NAME}_size;\n"
     "const uint8_t ${NAME}[] = {\n  ${bytes}\n};\nconst std::size_t ${NAME}_size = ${size};\n}  // namespace host\n")
