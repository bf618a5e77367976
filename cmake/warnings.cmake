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
# Its tests run without a display, so none of them can open a window.
function(tarvish_add_tests name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE ${TARVISH_TEST_LIBS} GTest::gtest GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "DISPLAY=")
endfunction()
# tarvish_add_gui_tests(NAME SOURCES...): GoogleTest binaries whose tests each start an X server
# of their own; they get two minutes each.
function(tarvish_add_gui_tests name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE ${TARVISH_TEST_LIBS} GTest::gtest GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "DISPLAY=" TIMEOUT 120 LABELS gui)
endfunction()
