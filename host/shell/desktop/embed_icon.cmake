# Turns a binary file into a C++ source holding its bytes: -DINPUT=<file> -DOUTPUT=<source>.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp" "#include <cstddef>\nextern const unsigned char kTrayIconPng[] = {\n${bytes}\n};\nextern const std::size_t kTrayIconPngSize = ${size};\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
