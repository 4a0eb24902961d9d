# What the Windows build takes instead of the host's libraries: header-only {fmt} from a private
# copy of the host's headers (the host's include folder would mix in glibc headers), GoogleTest
# built from the host's sources, and the system libraries of Windows.
set(GLAVEN_GUI OFF CACHE BOOL "" FORCE)
# The product runs on Windows XP: the headers offer nothing newer.
add_compile_definitions(_WIN32_WINNT=0x0501 WINVER=0x0501)
# Each function in a section of its own, so that a program linked with --gc-sections (the notice,
# which every installer carries) takes only what it calls from the shared libraries.
add_compile_options(-ffunction-sections -fdata-sections)
# Optimised for size: every installer carries the whole program, and the 32-bit one must stay
# under 2 MiB (at -O3 it is over by a tenth).
add_compile_options(-Os)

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

# The tests that stay on Linux, each for what only the machine image has: a whole program
# (its target) or one case of it (target:Suite.Case). Every other test runs as a Windows
# program under Wine, each case on a test root of its own (platform/win32/test_root.h).
set(GLAVEN_LINUX_ONLY_TESTS
  # Its 4 GiB sparse source would be written out whole on Windows (the resize writes zeros).
  core_package_test:PackageTest.RefusesSourcesTheFormatCannotHold
  # It watches the start menu folder with inotify.
  installer_installation_test:InstallationTest.FreshInstallationReportsEveryStepInOrderAndPutsTheProductInPlace
  # Its paths are the image's: Z: for the host's /, host paths joined with /.
  builder_builder_dialog_test:BuilderDialogModelTest.ChoosersOpenOnThePathShownAndChangeItOnlyWhenTheyGiveOne
  # It deletes the log while the run holds it open, which Windows refuses.
  events_setup_log_file_test:SetupLogFileTest.LogDeletedDuringTheRunIsNoticed
  # It checks its blobs against the openssl command.
  core_signature_test:SignatureTest.AgreesWithOpenSsl
  # The Windows signature takes the digest each time: it keeps no cache.
  core_program_digest_cache_test
  # Its stand-in programs are shell scripts.
  installer_run_program_test
  # The product's control device is served from the image's device socket.
  installer_running_product_test:RunningProduct.AnswersAgainstOwnVersion
  installer_running_product_test:RunningProduct.AnswerWithoutTerminatorEndsWithTheBuffer
  installer_running_product_test:FinishUpdateTest.StartedFlagResetOnlyFrom1017To1018
  # Wine answers a file name longer than 255 characters with ERROR_FILE_NOT_FOUND.
  installer_file_writers_test:FileWriters.TellsEachResultInOrder
  # Read-only files: Wine keeps the attribute as a missing write permission, which root (the CI
  # user) writes and renames through, where Windows refuses.
  builder_builder_jobs_test:BuilderJobsTest.EachFailureEndsTheBuildWithItsRowAndLeavesWhatItShould
  installer_installation_test:InstallationTest.ExtractionFailuresThrowWithTheirTextAndCode
  installer_installation_test:Runs/FailureTest.EndsTheReport/SecondPassReadOnlyFile
  installer_installation_test:Runs/FailureTest.EndsTheReport/SecondPassWithoutCleanupProgram
  # They run the programs through a POSIX shell and look at the result with glaven-machine; the
  # Wine suite's parts run the same installations of the Windows build (scripts/win32/).
  core_registry_entry_e2e_test installer_crafted_names_e2e_test installer_disk_full_e2e_test
  installer_interrupted_run_e2e_test installer_relative_target_e2e_test
  installer_silent_install_e2e_test installer_startup_e2e_test tools_pack_build_e2e_test
  tools_pack_pack_e2e_test
  # Wine lists a key's values in name order; Windows and the image in creation order, which
  # these cases check.
  installer_system_components_test:AliasesTest.EveryMultiStringGetsItsSuffixedTwin
  installer_system_components_test:AliasesTest.SecondRunLeavesExactlyTheValuesOfTheFirst
  installer_system_components_test:AliasesTest.AnyValueNamedLikeATwinIsLeftAlone
  # Wine keeps a crashed program's file in use for a while after its exit (it starts the
  # debugger), so the case's next round cannot clear the folder.
  installer_system_components_test:NetworkFilterTest.SucceedsOnlyWhenTheInstallerWritesOneAndAlwaysRemovesItsFiles
  # The COM server's unloading is read from /proc/self/maps.
  core_com_server_test:ComServerTest.RegisterComServerResultsAndNothingLeftLoaded
  # Wine saves a shortcut to a network path that no server answers; the image refuses it.
  core_shortcut_test:ShortcutTest.ShortcutPathsAtTheLimit
  # The notice's own pages in the form of the Linux face's browser (res:/// and a file URL); the
  # Windows face's form has tests of its own in presetup/view_win32.
  presetup_navigation_policy_test:NavigationPolicy.ShowsOnlyTheMakersPagesAndThisProgramsOwn
  presetup_navigation_policy_test:NavigationPolicy.AFailedLoadFallsBackToTheOfflineNoticeOnce
  presetup_web_address_test:WebAddress.LocalPagesAreValidAddressesOfTheProgramFile
  # A wx window (its Win32 face has tests of its own in the view_win32 folders).
  installer_pre_setup_notice_gui_test
  )

include(${CMAKE_CURRENT_LIST_DIR}/delay_load.cmake)
