# Runs write_test_pages into OUT, removed first so that the writer has to make it, and checks that it
# wrote its manifest; with EXPECT_FAILURE, OUT is a folder that cannot be made, and the writer must
# say so and exit 1 (not crash, not pass).
#   cmake -DWRITER=... -DHEAD=... -DOUT=... [-DEXPECT_FAILURE=ON] -P write_test_pages.cmake
if(NOT EXPECT_FAILURE)
  file(REMOVE_RECURSE ${OUT})
endif()
execute_process(COMMAND ${WRITER} ${HEAD} ${OUT} RESULT_VARIABLE code ERROR_VARIABLE err OUTPUT_VARIABLE out)
message("${out}${err}")
if(EXPECT_FAILURE)
  if(NOT code STREQUAL "1" OR NOT err MATCHES "write_test_pages: ")
    message(FATAL_ERROR "write_test_pages into ${OUT}, which cannot be made, gave '${code}' without its message")
  endif()
elseif(NOT code STREQUAL "0" OR NOT EXISTS ${OUT}/manifest.json)
  message(FATAL_ERROR "write_test_pages into ${OUT} gave '${code}' and no manifest")
endif()
