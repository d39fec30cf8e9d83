# The layer check fails for each include its table forbids and passes a tree
# that keeps to it. Run as
#   cmake -DCHECK=<check_layers.cmake> -DWORK_DIR=<scratch> -P check_layers_test.cmake
# Each case is a small tree of src/: the file that breaks the rule, and the
# line in it.

cmake_minimum_required(VERSION 3.25)

if(NOT CHECK OR NOT WORK_DIR)
  message(FATAL_ERROR "check_layers_test.cmake needs CHECK and WORK_DIR")
endif()

# file|line: each a fault.
set(forbidden
    "ui/a.cpp|#include \"term/terminal.hpp\""
    "ui/a.cpp|#include \"signal_table.hpp\""
    "save/a.cpp|#include \"term/terminal.hpp\""
    "save/a.cpp|#include \"ui/game.hpp\""
    "term/a.cpp|#include \"cube/cube_state.hpp\""
    "term/a.cpp|#include \"save/file_system.hpp\""
    "web/a.cpp|#include \"term/terminal.hpp\""
    "web/a.cpp|#include \"save/file_system.hpp\""
    "web/a.cpp|#include \"signal_table.hpp\""
    "term/a.cpp|#include \"web/a.hpp\""
    "save/page/a.cpp|#include \"web/a.hpp\""
    "vt/a.cpp|#include \"web/a.hpp\""
    "vt/a.cpp|#include \"term/terminal.hpp\""
    "vt/a.cpp|#include \"signal_table.hpp\""
    "console/a.hpp|#include \"term/terminal.hpp\""
    "console/a.hpp|#include \"signal_table.hpp\""
    "cube/a.cpp|#include \"program_exit.hpp\""
    "cube/a.cpp|#include \"console/console.hpp\""
    "program_exit.hpp|#include \"ui/game.hpp\""
    "signal_table.hpp|#include \"term/terminal.hpp\""
    "save/a.cpp|#include \"../ui/game.hpp\""
    "save/a.cpp|#include \"../term/terminal.hpp\""
    "save/a.cpp|#  include \"term/terminal.hpp\""
    "save/a.cpp|  #include \"term/terminal.hpp\""
    "save/a.cpp|#include <term/terminal.hpp>"
    "save/a.cpp|#include \"../../outside.hpp\""
    "ui/a.cpp|#include \"cube/../term/terminal.hpp\""
    "ui/a.cpp|#include <cube/../term/terminal.hpp>"
    "ui/a.cpp|#include \"cube/../../outside.hpp\""
    "vt/a.cpp|#include \"console/../signal_table.hpp\""
    "save/a.cpp|#include \"./../ui/game.hpp\""
    "other/a.cpp|#include <array>")

# A tree that keeps every rule; each case adds one line to one of its files.
function(write_tree root)
  file(REMOVE_RECURSE ${root})
  foreach(header program_exit.hpp signal_table.hpp enum_rows.hpp)
    file(WRITE ${root}/${header} "#pragma once\n#include <array>\n")
  endforeach()
  file(WRITE ${root}/main.cpp "#include \"ui/game.hpp\"\n#include \"term/terminal.hpp\"\n")
  file(WRITE ${root}/page_main.cpp "#include \"ui/game.hpp\"\n#include \"web/a.hpp\"\n")
  file(WRITE ${root}/ui/game.hpp "#include \"cube/cube_state.hpp\"\n#include \"save/file_system.hpp\"\n")
  file(WRITE ${root}/ui/a.cpp "#include \"console/console.hpp\"\n#include \"program_exit.hpp\"\n#include \"save/../cube/cube_state.hpp\"\n")
  file(WRITE ${root}/save/a.cpp "#include \"signal_table.hpp\"\n#include \"cube/cube_state.hpp\"\n#include \"./a.hpp\"\n#include <sys/stat.h>\n")
  file(WRITE ${root}/save/a.hpp "#pragma once\n")
  file(WRITE ${root}/term/a.cpp "#include \"console/screen.hpp\"\n#include \"vt/a.hpp\"\n#include \"enum_rows.hpp\"\n")
  file(WRITE ${root}/term/terminal.hpp "#pragma once\n")
  file(WRITE ${root}/web/a.hpp "#pragma once\n")
  file(WRITE ${root}/web/a.cpp "#include \"console/console.hpp\"\n#include \"vt/a.hpp\"\n#include \"program_exit.hpp\"\n")
  file(WRITE ${root}/vt/a.hpp "#pragma once\n")
  file(WRITE ${root}/vt/a.cpp "#include \"console/screen.hpp\"\n#include \"enum_rows.hpp\"\n")
  file(WRITE ${root}/console/a.hpp "#include \"program_exit.hpp\"\n")
  file(WRITE ${root}/console/console.hpp "#pragma once\n")
  file(WRITE ${root}/console/screen.hpp "#pragma once\n")
  file(WRITE ${root}/cube/a.cpp "#include \"cube/cube_state.hpp\"\n")
  file(WRITE ${root}/cube/cube_state.hpp "#pragma once\n")
  file(WRITE ${root}/save/file_system.hpp "#pragma once\n")
endfunction()

function(run_check root result)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${root} -P ${CHECK}
                  RESULT_VARIABLE code OUTPUT_QUIET ERROR_VARIABLE said)
  set(${result} ${code} PARENT_SCOPE)
  set(said ${said} PARENT_SCOPE)
endfunction()

set(failures "")
set(tree ${WORK_DIR}/src)
write_tree(${tree})
run_check(${tree} code)
if(NOT code EQUAL 0)
  list(APPEND failures "a tree that keeps to the layers fails: ${said}")
endif()

foreach(case ${forbidden})
  string(FIND "${case}" "|" bar)
  string(SUBSTRING "${case}" 0 ${bar} file)
  math(EXPR start "${bar} + 1")
  string(SUBSTRING "${case}" ${start} -1 line)
  write_tree(${tree})
  file(APPEND ${tree}/${file} "${line}\n")
  run_check(${tree} code)
  if(code EQUAL 0)
    list(APPEND failures "passes src/${file} with ${line}")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK_DIR})

if(failures)
  list(JOIN failures "\n  " report)
  message(FATAL_ERROR "the layer check misses:\n  ${report}")
endif()
