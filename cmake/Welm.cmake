# welm_library(NAME SOURCES... [DEPS libs...])
# A static library named after its folder, with include/ as its public headers.
function(welm_library name)
  cmake_parse_arguments(W "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${W_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
  if(W_DEPS)
    target_link_libraries(${name} PUBLIC ${W_DEPS})
  endif()
endfunction()

# welm_test(NAME LABEL label... SOURCES... [DEPS libs...])
# A GoogleTest program whose cases are registered with CTest under the labels.
# Tests labelled "fuzz" also run in the AddressSanitizer build of scripts/test.
# Each case gets WELM_TEST_BIN (the programs' folder) and WELM_SOURCE_DIR.
function(welm_test name)
  cmake_parse_arguments(W "" "" "LABEL;SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${W_SOURCES})
  target_link_libraries(${name} PRIVATE ${W_DEPS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  gtest_discover_tests(${name} TEST_LIST ${name}_TESTS DISCOVERY_TIMEOUT 60)
  # List-valued properties do not survive gtest_discover_tests' PROPERTIES,
  # so a script run after discovery sets them on every discovered case.
  set(props "${CMAKE_CURRENT_BINARY_DIR}/${name}_props.cmake")
  file(WRITE "${props}"
    "foreach(t IN LISTS ${name}_TESTS)\n"
    "  set_tests_properties(\"\${t}\" PROPERTIES LABELS \"${W_LABEL}\"\n"
    "    ENVIRONMENT \"WELM_TEST_BIN=${CMAKE_BINARY_DIR}/bin;WELM_SOURCE_DIR=${CMAKE_SOURCE_DIR}\")\n"
    "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${props}")
endfunction()

# welm_resources(TARGET [AFX] FILE...)
# Compiles the resource scripts with welmrc at build time into a source of
# TARGET that defines `welmres::<TARGET>_strings` (a welmrc::StringTable;
# characters other than letters and digits in TARGET become '_'). A script
# with a syntax error fails the build with FILE:LINE. With AFX the scripts
# may also hold menus, accelerators, dialogs, tool bars and PNG images, all
# registered with the class library (platform_afx) before main runs; TARGET
# is then the program, so that the registration is linked.
function(welm_resources target)
  cmake_parse_arguments(W "AFX" "" "" ${ARGN})
  set(scripts)
  set(flags)
  if(W_AFX)
    set(flags -a)
  endif()
  foreach(f ${W_UNPARSED_ARGUMENTS})
    get_filename_component(abs ${f} ABSOLUTE)
    list(APPEND scripts ${abs})
  endforeach()
  string(MAKE_C_IDENTIFIER "${target}_strings" symbol)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp)
  add_custom_command(OUTPUT ${out}
    COMMAND welmrc ${flags} -o ${out} -s ${symbol} ${scripts}
    DEPENDS welmrc ${scripts}
    COMMENT "welmrc ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
  target_link_libraries(${target} PUBLIC welmrc_runtime)
  if(W_AFX)
    target_link_libraries(${target} PUBLIC platform_afx)
  endif()
endfunction()
