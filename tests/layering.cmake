# The layers include only downwards: core <- gpg <- ui <- app; net and mime use core only.
# Run with -DSOURCES=<src folder>.
set(rules
  "core:gpg|ui|app|net|mime"
  "gpg:ui|app|net|mime"
  "net:gpg|ui|app|mime"
  "mime:gpg|ui|app|net"
  "ui:app")
set(bad "")
foreach(rule IN LISTS rules)
  string(REPLACE ":" ";" parts "${rule}")
  list(GET parts 0 layer)
  list(GET parts 1 forbidden)
  file(GLOB_RECURSE files "${SOURCES}/${layer}/*.h" "${SOURCES}/${layer}/*.cpp")
  foreach(f IN LISTS files)
    file(STRINGS "${f}" hits REGEX "^#include \"(${forbidden})/")
    foreach(h IN LISTS hits)
      string(APPEND bad "${f}: ${h}\n")
    endforeach()
  endforeach()
endforeach()
if(bad)
  message(FATAL_ERROR "Includes that run upward:\n${bad}")
endif()
