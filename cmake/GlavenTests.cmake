# glaven_add_tests(LIBS lib...): one GoogleTest program per *_test.cc of the calling folder.
# The label comes from the file name: *_e2e_test.cc -> e2e, *_gui_test.cc -> gui, else unit.
function(glaven_add_tests)
  if(NOT BUILD_TESTING)
    return()
  endif()
  cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cc)
  foreach(src ${tests})
    get_filename_component(name ${src} NAME_WE)
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    string(REPLACE "/" "_" prefix ${rel})
    set(target ${prefix}_${name})
    # The Windows build takes every test but those that need the machine image (GlavenWin32.cmake).
    if(WIN32 AND target IN_LIST GLAVEN_LINUX_ONLY_TESTS)
      continue()
    endif()
    if(name MATCHES "_e2e_test$")
      set(label e2e)
    elseif(name MATCHES "_gui_test$")
      set(label gui)
    else()
      set(label unit)
    endif()
    add_executable(${target} ${src})
    target_link_libraries(${target} PRIVATE ${T_LIBS} glaven_testing GTest::gtest GTest::gtest_main GTest::gmock)
    # Tests that start our programs find them through these.
    target_compile_definitions(${target} PRIVATE
      GLAVEN_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
      GLAVEN_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
      GLAVEN_FIXTURE_DIR="${CMAKE_BINARY_DIR}/fixtures")
    if(WIN32)  # run under Wine by scripts/test-win32.sh, without its Linux-only cases
      set(skipped "")
      foreach(entry ${GLAVEN_LINUX_ONLY_TESTS})
        if(entry MATCHES "^${target}:(.+)$")
          list(APPEND skipped ${CMAKE_MATCH_1})
        endif()
      endforeach()
      if(skipped)
        string(REPLACE ";" ":" skipped "${skipped}")
        file(WRITE ${CMAKE_BINARY_DIR}/bin/${target}.linux_only "-${skipped}\n")
      else()
        file(REMOVE ${CMAKE_BINARY_DIR}/bin/${target}.linux_only)
      endif()
      continue()
    endif()
    # A window test keeps an X server, the program and often WebKit's processes busy at once:
    # it takes two of ctest's slots, so that -j N on N cores leaves each one the time it waits for.
    set(needs)
    if(label STREQUAL "gui")
      set(needs PROCESSORS 2)
    endif()
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${label} TIMEOUT 600 ${needs})
  endforeach()
endfunction()

# Programs land in one folder so that they can find each other.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin CACHE INTERNAL "")
