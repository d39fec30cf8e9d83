# Holds src/ to its layers: every file includes only what the table below
# lets its place include, the headers at the root of src/ too. Run as
#   cmake -DSOURCE_DIR=<src> -P check_layers.cmake
# (a test does so); it names every include that the table forbids and fails.
#
# The table is doc/architecture.md's "may include" column: a place (a folder
# of src/ with its subfolders, "main" for the entry points main.cpp and
# page_main.cpp, "root" for the other files at the root) and the folders and
# root headers its files may include besides their own folder. "*" is
# everything.

cmake_minimum_required(VERSION 3.25)

set(allowed_main "*")
set(allowed_ui ui save console cube program_exit.hpp enum_rows.hpp)
set(allowed_save save cube program_exit.hpp signal_table.hpp enum_rows.hpp)
set(allowed_term term vt console program_exit.hpp signal_table.hpp enum_rows.hpp)
set(allowed_web web vt console program_exit.hpp enum_rows.hpp)
set(allowed_vt vt console enum_rows.hpp)
set(allowed_console console program_exit.hpp)
set(allowed_cube cube)
set(allowed_root "")
set(places ui save term web vt console cube)
set(entry_points main.cpp page_main.cpp)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "check_layers.cmake needs SOURCE_DIR")
endif()

# The files of src/ by place; a folder the table does not name is a fault.
file(GLOB entries LIST_DIRECTORIES true RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*)
set(faults "")
set(checked "")
foreach(entry ${entries})
  if(IS_DIRECTORY ${SOURCE_DIR}/${entry})
    if(NOT entry IN_LIST places)
      list(APPEND faults "src/${entry}/ is no layer of the table")
      continue()
    endif()
    file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${entry}/*.cpp
         ${SOURCE_DIR}/${entry}/*.hpp)
    foreach(file ${files})
      list(APPEND checked "${entry}|${file}")
    endforeach()
  elseif(entry IN_LIST entry_points)
    list(APPEND checked "main|${entry}")
  elseif(entry MATCHES "\\.(cpp|hpp)$")
    list(APPEND checked "root|${entry}")
  endif()
endforeach()

foreach(item ${checked})
  string(REPLACE "|" ";" item "${item}")
  list(GET item 0 place)
  list(GET item 1 file)
  set(allowed ${allowed_${place}})
  # Every include, however it is spaced or quoted.
  file(STRINGS ${SOURCE_DIR}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*)[\">].*" "\\1" included "${line}")
    # Resolved as the compiler would, whatever the path holds (".", "..",
    # a folder and then ".."): a quoted path from the file's own folder if
    # it is there or begins with ".", else from src/, the include path.
    get_filename_component(from ${SOURCE_DIR}/${file} DIRECTORY)
    get_filename_component(beside ${from}/${included} ABSOLUTE)
    if(included MATCHES "^\\." OR (line MATCHES "include[ \t]*\"" AND EXISTS ${beside}))
      set(resolved ${beside})
    else()
      get_filename_component(resolved ${SOURCE_DIR}/${included} ABSOLUTE)
    endif()
    file(RELATIVE_PATH included ${SOURCE_DIR} ${resolved})
    if(included MATCHES "^\\.\\.")
      list(APPEND faults "src/${file}: ${line} leaves src/")
      continue()
    endif()
    # A folder of src/ or a header at its root; anything else is the
    # standard library's or the system's.
    string(REGEX REPLACE "/.*" "" first "${included}")
    if(NOT included STREQUAL first AND IS_DIRECTORY ${SOURCE_DIR}/${first})
      set(target ${first})
    elseif(included STREQUAL first AND EXISTS ${SOURCE_DIR}/${included})
      set(target ${included})
    else()
      continue()
    endif()
    if(allowed STREQUAL "*" OR target STREQUAL place OR target IN_LIST allowed)
      continue()
    endif()
    list(APPEND faults "src/${file}: ${line}: ${place} may not include ${target}")
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " report)
  message(FATAL_ERROR "includes the layers forbid:\n  ${report}")
endif()
