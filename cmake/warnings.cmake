# Compiler settings shared by every target of the project.
add_compile_options(-Wall -Wextra -Wshadow -Wold-style-cast)
if(TARVISH_WERROR)
  add_compile_options(-Werror)
endif()
if(TARVISH_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
if(TARVISH_FAULT_INJECTION)
  add_compile_definitions(TARVISH_FAULT_INJECTION=1)
endif()
# Every header is included from the repository root: "foundation/values/value.h".
include_directories(${PROJECT_SOURCE_DIR})

# tarvish_add_tests(NAME SOURCES...): one GoogleTest binary per subsystem, registered with CTest.
# Its tests run without a display, so none of them can open a window. Each test has a time limit
# (TIMEOUT) that its main's watchdog knows too: some seconds before CTest would stop a hung test
# without a word, the watchdog prints where it hangs and fails it (foundation/tests/test_watchdog.h).
function(tarvish_add_tests name)
  tarvish_add_test_binary(${name} 600 "" ${ARGN})
endfunction()
# tarvish_add_gui_tests(NAME SOURCES...): GoogleTest binaries whose tests each start an X server
# of their own; they get two minutes each, and count as two processors (the test and its server)
# so that a run with many jobs does not start more of them than the machine runs at once.
function(tarvish_add_gui_tests name)
  tarvish_add_test_binary(${name} 120 gui ${ARGN})
endfunction()
function(tarvish_add_test_binary name timeout kind)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE ${TARVISH_TEST_LIBS} GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE TARVISH_TEST_TIMEOUT=${timeout})
  set(properties ENVIRONMENT "DISPLAY=" TIMEOUT ${timeout})
  if(kind STREQUAL "gui")
    list(APPEND properties LABELS gui PROCESSORS 2)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()
