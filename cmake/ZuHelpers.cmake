# zu_add_test_program(NAME SOURCES... LIBS ...)
# One GoogleTest program per subsystem folder, registered test by test with CTest.
function(zu_add_test_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  # DISPLAY is cleared so that windows stay off-screen on a desktop too;
  # the tests of the X11 back end start an X server of their own.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "ZU_TEST_TMP=${CMAKE_CURRENT_BINARY_DIR}/tmp;DISPLAY=")
endfunction()

# zu_install_headers(DESTINATION HEADERS...): public headers, flattened.
function(zu_install_headers dest)
  install(FILES ${ARGN} DESTINATION ${dest})
endfunction()
