# The page's build (emscripten): the shared layers and web/ compiled to
# kocka.js and kocka.wasm, next to the page's own files and the terminal
# emulator (xterm.js, pinned by package-lock.json), all in the build
# directory, which any static file server serves as it is.
#
# Included from src/CMakeLists.txt; CMAKE_CURRENT_SOURCE_DIR is src/.

set(page_layers ui save web vt console cube)
set(page_sources ${CMAKE_CURRENT_SOURCE_DIR}/page_main.cpp)
foreach(layer ${page_layers})
  file(GLOB layer_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${layer}/*.cpp)
  list(APPEND page_sources ${layer_sources})
endforeach()
# Nothing of signals or POSIX files on the page: the save's hold of the
# ending signals has its page form in save/page/, and the page's files are
# the StoredFileSystem's instead of the PosixFileSystem's.
list(REMOVE_ITEM page_sources ${CMAKE_CURRENT_SOURCE_DIR}/save/ending_signals_hold.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/save/file_system.cpp)
file(GLOB page_save_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/save/page/*.cpp)
list(APPEND page_sources ${page_save_sources})

set(page_dir ${PROJECT_SOURCE_DIR}/web)
# The calls that wait for the page: the game yields to the browser in them.
set(page_waits kocka_page_read kocka_store_lock kocka_store_read kocka_store_write)
list(JOIN page_waits "," page_waits)

add_executable(kocka_page ${page_sources})
set_target_properties(kocka_page PROPERTIES OUTPUT_NAME kocka SUFFIX .js)
target_include_directories(kocka_page PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(kocka_page PRIVATE kocka_warnings)
# The game's ways out are exceptions, which emscripten leaves out unless asked.
target_compile_options(kocka_page PRIVATE -fexceptions)
target_link_options(kocka_page PRIVATE
  -fexceptions
  -sASYNCIFY
  # What a suspended call keeps of the game's stack, with room to spare:
  # a save's lock wait is the deepest, from the menus through the save.
  -sASYNCIFY_STACK_SIZE=65536
  "-sASYNCIFY_IMPORTS=${page_waits}"
  -sENVIRONMENT=web
  -sEXPORTED_FUNCTIONS=_kocka_play,_malloc,_free
  -sEXPORTED_RUNTIME_METHODS=ccall
  -sALLOW_MEMORY_GROWTH
  --js-library=${page_dir}/kocka_library.js)
set_property(TARGET kocka_page APPEND PROPERTY LINK_DEPENDS ${page_dir}/kocka_library.js)
# The link runs emscripten's JavaScript optimiser under node, which finds
# Debian's acorn (node-acorn) only where node is Debian's own: another node
# (as nodesource's) is shown the way.
if(EXISTS /usr/share/nodejs/acorn)
  set_property(TARGET kocka_page PROPERTY RULE_LAUNCH_LINK
    "${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs")
endif()

# The emulator from node_modules, installed from the lock file when it is not there yet.
set(xterm_dir ${page_dir}/node_modules/@xterm/xterm)
if(NOT EXISTS ${xterm_dir}/lib/xterm.js)
  find_program(NPM npm REQUIRED)
  execute_process(COMMAND ${NPM} ci --no-audit --no-fund WORKING_DIRECTORY ${page_dir}
    COMMAND_ERROR_IS_FATAL ANY)
endif()

set(page_files index.html page.css page.js page_host.js position_store.js)
set(page_outputs)
foreach(file ${page_files})
  list(APPEND page_outputs ${PROJECT_BINARY_DIR}/${file})
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/${file}
    COMMAND ${CMAKE_COMMAND} -E copy ${page_dir}/${file} ${PROJECT_BINARY_DIR}/${file}
    DEPENDS ${page_dir}/${file} VERBATIM)
endforeach()
foreach(file lib/xterm.js css/xterm.css)
  get_filename_component(name ${file} NAME)
  list(APPEND page_outputs ${PROJECT_BINARY_DIR}/${name})
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/${name}
    COMMAND ${CMAKE_COMMAND} -E copy ${xterm_dir}/${file} ${PROJECT_BINARY_DIR}/${name}
    DEPENDS ${xterm_dir}/${file} VERBATIM)
endforeach()
add_custom_target(page_files ALL DEPENDS ${page_outputs})
