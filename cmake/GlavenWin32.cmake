# What the Windows build takes instead of the host's libraries: header-only {fmt} from a private
# copy of the host's headers (the host's include folder would mix in glibc headers), GoogleTest
# built from the host's sources, and the system libraries of Windows.
set(GLAVEN_GUI OFF CACHE BOOL "" FORCE)
# The product runs on Windows XP: the headers offer nothing newer.
add_compile_definitions(_WIN32_WINNT=0x0501 WINVER=0x0501)
# Each function in a section of its own, so that a program linked with --gc-sections (the notice,
# which every installer carries) takes only what it calls from the shared libraries.
add_compile_options(-ffunction-sections -fdata-sections)

set(_glaven_deps ${CMAKE_BINARY_DIR}/deps/include)
file(COPY /usr/include/fmt DESTINATION ${_glaven_deps})
add_library(glaven_fmt INTERFACE)
target_include_directories(glaven_fmt SYSTEM INTERFACE ${_glaven_deps})
target_compile_definitions(glaven_fmt INTERFACE FMT_HEADER_ONLY=1)
add_library(fmt::fmt ALIAS glaven_fmt)

set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# GoogleTest names its own targets GTest::gtest, GTest::gtest_main and GTest::gmock.

# The tests of the Windows build besides platform/win32's own: those whose every case holds on any
# Windows. The others expect the machine image: its settings, its folder names, XP's message texts,
# a C: drive of their own for each test.
set(GLAVEN_WIN32_TESTS
  installer_run_log_header_test
  core_file_pack_entry_test core_platform_number_test core_script_parser_exception_test
  core_split_tokens_test core_signature_vectors_test core_pe_header_test core_program_image_test
  installer_command_line_test
  installer_pre_setup_notice_test installer_wizard_flow_test
  installer_license_text_test installer_pending_path_test installer_old_files_test
  presetup_notice_clicks_test presetup_notice_size_test presetup_notice_text_test
  platform_common_command_line_test platform_common_message_box_test platform_common_path_parts_test
  platform_common_text_test platform_common_file_names_test)

include(${CMAKE_CURRENT_LIST_DIR}/delay_load.cmake)
