# GLAVEN_SANITIZE=ON: the whole tree with AddressSanitizer and UndefinedBehaviorSanitizer; any
# finding ends the program with an error, so a test that meets one fails.
# GLAVEN_FUZZ=ON (clang only): the libraries are instrumented for libFuzzer, the fuzz targets in
# fuzz/ are built, and the tests are not.
option(GLAVEN_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(GLAVEN_FUZZ "Build the libFuzzer targets of fuzz/ (clang)" OFF)

if(GLAVEN_SANITIZE OR GLAVEN_FUZZ)
  add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:-fsanitize=address,undefined;-fno-sanitize-recover=all;-fno-omit-frame-pointer>")
  add_link_options(-fsanitize=address,undefined)
  # Tests that look at the size of a program allow for the instrumentation.
  add_compile_definitions(GLAVEN_SANITIZED=1)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # g++ 12 warns falsely about std::regex and std::function once they are instrumented.
    add_compile_options(-Wno-maybe-uninitialized)
  endif()
endif()

if(GLAVEN_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "GLAVEN_FUZZ needs clang: configure with CC=clang CXX=clang++")
  endif()
  add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:-fsanitize=fuzzer-no-link>")
  set(BUILD_TESTING OFF CACHE BOOL "" FORCE)
  set(GLAVEN_GUI OFF CACHE BOOL "" FORCE)
endif()
