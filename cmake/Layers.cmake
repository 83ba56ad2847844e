# One static library per layer directory. Sources are the directory's *.cpp files;
# a layer without sources yet is an interface library so that dependants still link.
function(kestrova_layer name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    kestrova_compile_in_batches(${name})
    if(ARGN)
      target_link_libraries(${name} PUBLIC ${ARGN})
    endif()
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    if(ARGN)
      target_link_libraries(${name} INTERFACE ${ARGN})
    endif()
  endif()
endfunction()

# One GoogleTest executable per test directory, linked against the given layers.
function(kestrova_tests name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gtest_main GTest::gmock)
  kestrova_compile_in_batches(${name})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
    PROPERTIES ENVIRONMENT "KESTROVA_INI=${CMAKE_BINARY_DIR}/test-kestrova.ini"
               TIMEOUT ${KESTROVA_TEST_TIMEOUT})
endfunction()

# Gives every test of the calling directory added with add_test (scripts and executables
# run whole) the common time limit, unless it has one of its own.
function(kestrova_limit_test_time)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test ${tests})
    get_test_property(${test} TIMEOUT limit)
    if(NOT limit)
      set_tests_properties(${test} PROPERTIES TIMEOUT ${KESTROVA_TEST_TIMEOUT})
    endif()
  endforeach()
endfunction()
