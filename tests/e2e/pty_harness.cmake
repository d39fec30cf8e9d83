# The pty harness: the built game on a pseudo-terminal, its output read
# through libvterm. Included by the end-to-end tests and by the measuring
# programs; defines kocka_pty_harness when libvterm is there.
include_guard(GLOBAL)

find_package(PkgConfig)
if(PkgConfig_FOUND)
  pkg_check_modules(VTERM IMPORTED_TARGET GLOBAL vterm)
endif()

if(VTERM_FOUND)
  set(harness_dir ${CMAKE_CURRENT_LIST_DIR})
  add_library(kocka_pty_harness STATIC
    ${harness_dir}/detached_run.cpp
    ${harness_dir}/emulated_screen.cpp
    ${harness_dir}/exit_status.cpp
    ${harness_dir}/pty_session.cpp
    ${harness_dir}/tty_modes.cpp)
  target_include_directories(kocka_pty_harness PUBLIC ${harness_dir}/..)
  target_compile_definitions(kocka_pty_harness PRIVATE KOCKA_BINARY="$<TARGET_FILE:kocka>")
  target_link_libraries(kocka_pty_harness PUBLIC PkgConfig::VTERM PRIVATE kocka_warnings)
  # Whatever runs the harness runs the game: build it first.
  add_dependencies(kocka_pty_harness kocka)
endif()
