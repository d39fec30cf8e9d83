# Read by cpack as it starts. The package's file times are SOURCE_DATE_EPOCH
# and, when that is unset, the time of the last commit, so that one commit
# always gives the same package byte for byte.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(
    COMMAND git -C "${CPACK_KOCKA_SOURCE_DIR}" log -1 --format=%ct
    OUTPUT_VARIABLE last_commit
    OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE git_failed
    ERROR_QUIET)
  if(git_failed OR NOT last_commit MATCHES "^[0-9]+$")
    message(WARNING "No SOURCE_DATE_EPOCH and no git history: the package takes today's file times")
  else()
    set(ENV{SOURCE_DATE_EPOCH} "${last_commit}")
  endif()
endif()
