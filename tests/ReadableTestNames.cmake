# Fails when a test's name shows its parameter as raw bytes or as an address: GoogleTest
# prints a parameter type it has no PrintTo for as "N-byte object <…>", and such names
# change from build to build. Reads the test lists gtest_discover_tests wrote into the
# build folder. Run with -DBUILD_DIR=<the build folder>.
file(GLOB_RECURSE lists "${BUILD_DIR}/tests/*_tests.cmake")
if(NOT lists)
  message(FATAL_ERROR "no test lists under ${BUILD_DIR}/tests")
endif()
set(count 0)
set(bad "")
foreach(list IN LISTS lists)
  file(STRINGS "${list}" tests REGEX "^ *add_test\\(")
  foreach(test IN LISTS tests)
    math(EXPR count "${count} + 1")
    if(test MATCHES "byte object|0x[0-9a-fA-F][0-9a-fA-F][0-9a-fA-F][0-9a-fA-F][0-9a-fA-F][0-9a-fA-F]")
      string(REGEX REPLACE "^ *add_test\\( *\\[=\\[([^]]*)\\]=\\].*" "\\1" name "${test}")
      string(APPEND bad "  ${name}\n")
    endif()
  endforeach()
endforeach()
if(bad)
  message(FATAL_ERROR "test names without a readable parameter (give its type a PrintTo):\n${bad}")
endif()
message(STATUS "${count} test names, all readable")
