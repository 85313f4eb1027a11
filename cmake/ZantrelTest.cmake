# zantrel_add_test(<name> SOURCES <files...> [LIBS <targets...>] [LABELS <labels...>])
# One GoogleTest program; its tests are registered with ctest one by one.
find_package(GTest REQUIRED)
include(GoogleTest)

function(zantrel_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    ZANTREL_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    ZANTREL_STAGE_DIR="${ZANTREL_STAGE_DIR}")
  # An empty LABELS value would vanish from the list and turn TIMEOUT into a label.
  set(test_properties TIMEOUT 120)
  if(ARG_LABELS)
    list(JOIN ARG_LABELS "\\;" joined_labels)
    list(APPEND test_properties LABELS "${joined_labels}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${test_properties})
endfunction()
