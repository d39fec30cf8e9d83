# Holds src/ to its layers: a file may include only from its own folder, the
# folders below it and the headers at the root of src/, and only the screens
# may include the program-wide state (game.hpp). Run as
#   cmake -DSOURCE_DIR=<src> -DLAYERS="ui;save;term;console;cube" -P check_layers.cmake
# (a test does so); it names every include that points up and fails.

if(NOT SOURCE_DIR OR NOT LAYERS)
  message(FATAL_ERROR "check_layers.cmake needs SOURCE_DIR and LAYERS")
endif()

set(upward "")
foreach(layer ${LAYERS})
  list(FIND LAYERS ${layer} own_rank)
  file(GLOB files ${SOURCE_DIR}/${layer}/*.cpp ${SOURCE_DIR}/${layer}/*.hpp)
  foreach(file ${files})
    file(STRINGS ${file} includes REGEX "^#include \"")
    foreach(line ${includes})
      string(REGEX REPLACE "^#include \"([^\"]*)\".*" "\\1" included "${line}")
      if(included MATCHES "^([a-z_]+)/")
        list(FIND LAYERS ${CMAKE_MATCH_1} rank)
        if(rank EQUAL -1)
          list(APPEND upward "${file}: ${included} is in no layer")
        elseif(rank LESS own_rank)
          list(APPEND upward "${file}: ${included} is in a higher layer")
        endif()
      elseif(included STREQUAL "game.hpp" AND NOT own_rank EQUAL 0)
        list(APPEND upward "${file}: game.hpp is the screens' state")
      endif()
    endforeach()
  endforeach()
endforeach()

if(upward)
  list(JOIN upward "\n  " report)
  message(FATAL_ERROR "includes that point up:\n  ${report}")
endif()
