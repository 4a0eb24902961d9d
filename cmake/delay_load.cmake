# The Windows DLLs that only the windows (and a few steps) use are loaded at the first call of one
# of their functions rather than at the program's start: a silent run and /? never load the
# common controls or dialogs, and loading them is a good part of a short run's time under Wine.
# Each name below becomes a target of its own, which every CMakeLists that links the DLL by
# name picks up: the delay-import library made by dlltool from cmake/delay_load/DLL.def, then
# the ordinary import library for whatever that file does not list. The 64-bit build only.
set(_glaven_delayed comctl32 comdlg32 winmm shell32)
set(_glaven_delay_dir ${CMAKE_BINARY_DIR}/delay_load)
file(MAKE_DIRECTORY ${_glaven_delay_dir})
foreach(dll ${_glaven_delayed})
  set(def ${CMAKE_SOURCE_DIR}/cmake/delay_load/${dll}.def)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${def})
  set(lib ${_glaven_delay_dir}/lib${dll}_delay.a)
  # 64-bit names carry no argument sizes.
  file(READ ${def} text)
  string(REGEX REPLACE "@[0-9]+" "" text "${text}")
  set(def ${_glaven_delay_dir}/${dll}.def)
  file(WRITE ${def} "${text}")
  execute_process(
    COMMAND ${GLAVEN_MINGW_TRIPLE}-dlltool --input-def ${def} --dllname ${dll}.dll
            --output-delaylib ${lib}
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "dlltool could not make the delay-import library of ${dll}.dll")
  endif()
  add_library(${dll} INTERFACE)
  target_link_libraries(${dll} INTERFACE ${lib} -l${dll})
endforeach()
