# Code laid out for start-up. In an optimised build of the engine as one static executable on
# x86-64 Linux, every function has a section of its own, and the functions and read-only data
# that a faceless run uses (start-up, a script, a digest, an install) are placed together apart
# from the rest by a linker script (cmake/startup_order.ld, written by tools/startup_order.py
# from a profile of those runs). The kernel maps a program's file in blocks around each page it
# faults on, so code spread over the whole text costs resident memory for all of it; gathered, a
# faceless run touches a few hundred kilobytes of code instead of megabytes. A stale list only
# costs memory: what it does not name keeps its usual place.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64" AND
   TARVISH_STATIC_LIBS AND NOT TARVISH_SHARED_ENGINE AND NOT TARVISH_SANITIZE AND NOT TARVISH_FUZZ AND
   CMAKE_BUILD_TYPE STREQUAL "Release")
  set(TARVISH_STARTUP_ORDER_DEFAULT ON)
else()
  set(TARVISH_STARTUP_ORDER_DEFAULT OFF)
endif()
option(TARVISH_STARTUP_ORDER "Place the code a faceless run executes together" ${TARVISH_STARTUP_ORDER_DEFAULT})
# Empty for a build that tools/startup_order.py profiles: valgrind names only the functions of
# an output section called .text, so the profile is taken from the code in its usual place.
set(TARVISH_STARTUP_ORDER_SCRIPT ${PROJECT_SOURCE_DIR}/cmake/startup_order.ld CACHE FILEPATH
    "The linker script that places the code a faceless run executes (empty: none)")
if(TARVISH_STARTUP_ORDER)
  add_compile_options($<$<COMPILE_LANGUAGE:C,CXX>:-ffunction-sections>)
endif()

# tarvish_startup_order(TARGET...): the executables that are laid out so; in the build that is
# profiled (no script) each writes its link map beside it (TARGET.map), which
# tools/startup_order.py reads.
function(tarvish_startup_order)
  if(NOT TARVISH_STARTUP_ORDER)
    return()
  endif()
  foreach(target ${ARGN})
    if(TARVISH_STARTUP_ORDER_SCRIPT)
      target_link_options(${target} PRIVATE LINKER:-T,${TARVISH_STARTUP_ORDER_SCRIPT})
      set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${TARVISH_STARTUP_ORDER_SCRIPT})
    else()
      target_link_options(${target} PRIVATE LINKER:-Map=$<TARGET_FILE:${target}>.map)
    endif()
  endforeach()
endfunction()
