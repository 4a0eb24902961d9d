# The Windows DLLs that only the windows (and a few steps) use are loaded at the first call of one
# of their functions rather than at the program's start: a silent run and /? never load the
# common controls or dialogs, and loading them is a good part of a short run's time under Wine.
# Each name below becomes a target of its own, which every CMakeLists that links the DLL by
# name picks up: the delay-import library made by dlltool from cmake/delay_load/DLL.def, then
# the ordinary import library for whatever that file does not list.
set(_glaven_delayed comctl32 comdlg32 winmm shell32)
set(_glaven_delay_dir ${CMAKE_BINARY_DIR}/delay_load)
file(MAKE_DIRECTORY ${_glaven_delay_dir})
foreach(dll ${_glaven_delayed})
  set(def ${CMAKE_SOURCE_DIR}/cmake/delay_load/${dll}.def)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${def})
  set(lib ${_glaven_delay_dir}/lib${dll}_delay.a)
  file(READ ${def} text)
  set(keep)
  if(GLAVEN_MINGW_ARCH STREQUAL "i686")
    # stdcall: the program's names carry their argument sizes, the DLL's do not.
    set(kill_at --kill-at)
    # ld's i386 target drops an import member's code when only its __imp_ slot is referenced
    # (as every dllimport call is), taking a jump stub for dead; in a delay import that code is
    # also what the slot points to until the first call, so the call jumped to 0. Naming each
    # stub as undefined keeps it.
    string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*@[0-9]+" names "${text}")
    foreach(name ${names})
      list(APPEND keep "-Wl,-u,_${name}")
    endforeach()
  else()
    set(kill_at)
    string(REGEX REPLACE "@[0-9]+" "" text "${text}")  # 64-bit names carry no sizes
    set(def ${_glaven_delay_dir}/${dll}.def)
    file(WRITE ${def} "${text}")
  endif()
  execute_process(
    COMMAND ${GLAVEN_MINGW_TRIPLE}-dlltool --input-def ${def} --dllname ${dll}.dll ${kill_at}
            --output-delaylib ${lib}
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "dlltool could not make the delay-import library of ${dll}.dll")
  endif()
  add_library(${dll} INTERFACE)
  target_link_libraries(${dll} INTERFACE ${lib} -l${dll})
  target_link_options(${dll} INTERFACE ${keep})
endforeach()
