# Stand-in artwork: plain, correctly sized RGBA images written at build time,
# and the interface font from Debian's fonts-lato.
#
# Defines KELVRA_ARTWORK_DIR, KELVRA_ARTWORK_FILES, the target kelvra_artwork and
# KELVRA_FONT_FILE.

set(KELVRA_ARTWORK_DIR ${CMAKE_BINARY_DIR}/resources/images)
set(KELVRA_FONT_FILE /usr/share/fonts/truetype/lato/Lato-Regular.ttf)

set(_kelvra_artwork_images
    "QuorLogo.png 512 512"
    "Quorlane.png 128 128"
    "Background.png 3077 2000"
    "Knob.png 256 16128"
    "KnobModCarrier.png 256 16128"
    "KnobModMod.png 256 16128"
    "SliderThumb.png 256 256"
    "ModButtonCarrier.png 46 34"
    "ModButtonOverlay.png 46 34")

set(_kelvra_artwork_script ${CMAKE_BINARY_DIR}/resources/write_plain_pngs.py)
file(WRITE ${_kelvra_artwork_script} [=[
import struct, sys, zlib

def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

out_dir = sys.argv[1]
for spec in sys.argv[2:]:
    name, width, height = spec.split(":")
    width, height = int(width), int(height)
    row = b"\x00" + bytes((0x2D, 0x36, 0x3E, 0xFF)) * width
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(out_dir + "/" + name, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
                + chunk(b"IDAT", zlib.compress(row * height, 9)) + chunk(b"IEND", b""))
]=])

set(KELVRA_ARTWORK_FILES "")
set(_kelvra_artwork_args "")
foreach(image IN LISTS _kelvra_artwork_images)
    string(REPLACE " " ";" fields "${image}")
    list(GET fields 0 name)
    list(GET fields 1 width)
    list(GET fields 2 height)
    list(APPEND KELVRA_ARTWORK_FILES ${KELVRA_ARTWORK_DIR}/${name})
    list(APPEND _kelvra_artwork_args ${name}:${width}:${height})
endforeach()

find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_custom_command(
    OUTPUT ${KELVRA_ARTWORK_FILES}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KELVRA_ARTWORK_DIR}
    COMMAND Python3::Interpreter ${_kelvra_artwork_script} ${KELVRA_ARTWORK_DIR} ${_kelvra_artwork_args}
    DEPENDS ${_kelvra_artwork_script}
    COMMENT "Writing stand-in artwork"
    VERBATIM)
add_custom_target(kelvra_artwork DEPENDS ${KELVRA_ARTWORK_FILES})
