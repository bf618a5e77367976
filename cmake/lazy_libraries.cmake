# Libraries loaded at their first call. In an optimised build of the engine as one static library
# on x86-64 Linux, the libraries of the screen, the fonts, the drawing and the image formats are
# not linked: each function they export is a stub (tools/lazy_libraries.py) that loads its
# library when first called (runtime/lazy_libraries.cpp). A faceless run (an install, a digest)
# then maps none of them. tarvish_link_lazily(TARGET IMPORTED...) links the imported targets so
# (their include folders and compile options, and whatever they link that is not a shared
# library file), or plainly in other builds; tarvish_lazy_libraries_finish() writes the stubs of
# every library named.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64" AND
   NOT TARVISH_SHARED_ENGINE AND NOT TARVISH_SANITIZE AND NOT TARVISH_FUZZ AND CMAKE_BUILD_TYPE STREQUAL "Release")
  set(TARVISH_LAZY_LIBRARIES_DEFAULT ON)
else()
  set(TARVISH_LAZY_LIBRARIES_DEFAULT OFF)
endif()
option(TARVISH_LAZY_LIBRARIES "Load the screen, font, drawing and image libraries at their first call"
       ${TARVISH_LAZY_LIBRARIES_DEFAULT})
if(TARVISH_LAZY_LIBRARIES)
  enable_language(ASM)
endif()

function(tarvish_link_lazily target)
  if(NOT TARVISH_LAZY_LIBRARIES)
    target_link_libraries(${target} PUBLIC ${ARGN})
    return()
  endif()
  foreach(imported ${ARGN})
    string(MAKE_C_IDENTIFIER "tarvish_lazy_${imported}" wrapper)
    if(NOT TARGET ${wrapper})
      # Imported, so that their headers are system headers as before.
      add_library(${wrapper} INTERFACE IMPORTED GLOBAL)
      foreach(property INTERFACE_INCLUDE_DIRECTORIES INTERFACE_COMPILE_DEFINITIONS INTERFACE_COMPILE_OPTIONS)
        get_target_property(value ${imported} ${property})
        if(value)
          set_target_properties(${wrapper} PROPERTIES ${property} "${value}")
        endif()
      endforeach()
      set(files)
      get_target_property(location ${imported} IMPORTED_LOCATION)
      if(location)
        list(APPEND files ${location})
      endif()
      get_target_property(links ${imported} INTERFACE_LINK_LIBRARIES)
      set(kept)
      set(lazy)
      if(links)
        foreach(link ${links})
          if(link MATCHES "\\.so(\\.[0-9]+)*$" AND EXISTS "${link}")
            list(APPEND files ${link})
          elseif(link MATCHES "^X11::")
            # The X extensions link the X library's target: that one is loaded lazily too.
            list(APPEND lazy ${link})
          else()
            list(APPEND kept ${link})
          endif()
        endforeach()
      endif()
      target_link_libraries(${wrapper} INTERFACE ${kept} tarvish_lazy_libraries)
      if(lazy)
        tarvish_link_lazily(${wrapper} ${lazy})
      endif()
      set_property(GLOBAL APPEND PROPERTY TARVISH_LAZY_LIBRARY_FILES ${files})
    endif()
    get_target_property(kind ${target} TYPE)
    if(kind STREQUAL "INTERFACE_LIBRARY")
      target_link_libraries(${target} INTERFACE ${wrapper})
    else()
      target_link_libraries(${target} PUBLIC ${wrapper})
    endif()
  endforeach()
endfunction()

function(tarvish_lazy_libraries_finish)
  if(NOT TARVISH_LAZY_LIBRARIES)
    return()
  endif()
  get_property(files GLOBAL PROPERTY TARVISH_LAZY_LIBRARY_FILES)
  list(REMOVE_DUPLICATES files)
  set(stubs ${PROJECT_BINARY_DIR}/lazy_libraries.S)
  add_custom_command(OUTPUT ${stubs}
    COMMAND python3 ${PROJECT_SOURCE_DIR}/tools/lazy_libraries.py ${stubs} ${files}
    DEPENDS ${PROJECT_SOURCE_DIR}/tools/lazy_libraries.py ${files}
    COMMENT "Writing the stubs of the libraries loaded at their first call")
  add_library(tarvish_lazy_libraries STATIC ${stubs} ${PROJECT_SOURCE_DIR}/runtime/lazy_libraries.cpp)
endfunction()
