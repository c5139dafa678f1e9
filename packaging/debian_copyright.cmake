# The Debian copyright file (machine-readable format 1.0) made from the
# licence at the root, so that the package says exactly what LICENSE says.
#
#   cmake -DLICENSE=LICENSE -DOUTPUT=copyright -P debian_copyright.cmake
file(STRINGS ${LICENSE} lines)
set(holder "")
set(body "")
set(in_body FALSE)
foreach(line IN LISTS lines)
  if(line MATCHES "^Copyright \\(c\\) (.*)$")
    set(holder "${CMAKE_MATCH_1}")
    set(in_body TRUE)
  elseif(in_body)
    if(line STREQUAL "")
      string(APPEND body " .\n")
    else()
      string(APPEND body " ${line}\n")
    endif()
  endif()
endforeach()
if(holder STREQUAL "" OR body STREQUAL "")
  message(FATAL_ERROR "${LICENSE}: no 'Copyright (c) ...' line followed by the licence text")
endif()
# The body starts with the blank line after the copyright line.
string(REGEX REPLACE "^ \\.\n" "" body "${body}")
file(WRITE ${OUTPUT}
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
  "Upstream-Name: equipot\n"
  "\n"
  "Files: *\n"
  "Copyright: ${holder}\n"
  "License: Expat\n"
  "${body}")
