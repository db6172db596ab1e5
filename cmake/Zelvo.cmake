# zelvo_library(<name> [LINKS targets...] [PKG pkg-config-modules...])
# A shared library from <name>/src/**.cpp with public headers in <name>/include;
# its tests (<name>/tests/*.cpp) form one test program labelled <name>, linked with ZelvoTestSupport;
# its benchmarks (<name>/bench/*.cpp) one benchmark program, built when ZELVO_BENCH is on.
function(zelvo_library name)
  cmake_parse_arguments(ARG "" "" "LINKS;PKG;TEST_LINKS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp)
  if(NOT sources)
    return() # a deliverable exists once its first source lands
  endif()
  add_library(${name} SHARED ${sources})
  target_include_directories(${name}
    PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
    PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  # Resources land in <build>/share/<name>, where Platform::resourceFolder looks for them.
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/resources)
    add_custom_target(${name}_resources
      COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_CURRENT_SOURCE_DIR}/resources ${CMAKE_BINARY_DIR}/share/${name})
    add_dependencies(${name} ${name}_resources)
  endif()
  set(deps "")
  if(ARG_PKG)
    pkg_check_modules(${name}_deps REQUIRED IMPORTED_TARGET ${ARG_PKG})
    target_link_libraries(${name} PRIVATE PkgConfig::${name}_deps)
    set(deps PkgConfig::${name}_deps) # tests and benchmarks may call the same libraries directly
  endif()
  zelvo_tests(${name} LINKS ${name} ${deps} ${ARG_TEST_LINKS})
  zelvo_bench(${name} LINKS ${name} ${deps})
  zelvo_fuzz(${name} LINKS ${name} ${deps})
endfunction()

# zelvo_link_allocator(<target>): the program allocates through mimalloc instead of glibc's malloc (when
# found, see ZELVO_MIMALLOC). Libraries never do: the allocator is the program's choice.
function(zelvo_link_allocator target)
  if(TARGET mimalloc)
    # Nothing calls it by name; it replaces malloc by being loaded before libc, so it must not be dropped.
    target_link_libraries(${target} PRIVATE "-Wl,--push-state,--no-as-needed" mimalloc "-Wl,--pop-state")
  endif()
endfunction()

# zelvo_program(<name> [MIMALLOC] [LINKS targets...]): a program from <name>/src/**.cpp, tests as above;
# MIMALLOC links the allocator above.
function(zelvo_program name)
  cmake_parse_arguments(ARG "MIMALLOC" "" "LINKS;TEST_LINKS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR}/include)
  target_link_libraries(${name} PRIVATE ${ARG_LINKS})
  if(ARG_MIMALLOC)
    zelvo_link_allocator(${name})
  endif()
  zelvo_tests(${name} LINKS ${ARG_TEST_LINKS})
  if(TARGET ${name}_tests)
    add_dependencies(${name}_tests ${name})
  endif()
endfunction()

function(zelvo_tests name)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  if(NOT ZELVO_TESTS)
    return()
  endif()
  file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(NOT tests)
    return()
  endif()
  add_executable(${name}_tests ${tests})
  target_include_directories(${name}_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  target_link_libraries(${name}_tests PRIVATE ${ARG_LINKS} ZelvoTestSupport GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name}_tests PRIVATE
    ZELVO_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    ZELVO_BINARY_DIR="${CMAKE_BINARY_DIR}")
  # print_suppressions=0: programs the tests run inherit these options, and a tally of suppressed
  # engine allocations on their standard error would read as the program's own output.
  gtest_discover_tests(${name}_tests
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS ${name} ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/.ci/lsan.supp:print_suppressions=0"
    DISCOVERY_TIMEOUT 60)
endfunction()

function(zelvo_bench name)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  if(NOT ZELVO_BENCH)
    return()
  endif()
  # bench/*.cpp form <name>_bench; each folder bench/<part>/ forms a program of its own, <name>_<part>_bench,
  # for benchmarks that must not share a process with the others (one that replaces the global allocator).
  file(GLOB benches CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/bench/*.cpp)
  if(benches)
    add_executable(${name}_bench ${benches})
    target_include_directories(${name}_bench PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
    target_link_libraries(${name}_bench PRIVATE ${ARG_LINKS} benchmark::benchmark benchmark::benchmark_main)
  endif()
  file(GLOB parts LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/bench/*)
  foreach(part ${parts})
    file(GLOB_RECURSE part_benches CONFIGURE_DEPENDS ${part}/*.cpp)
    if(NOT IS_DIRECTORY ${part} OR NOT part_benches)
      continue()
    endif()
    get_filename_component(part_name ${part} NAME)
    add_executable(${name}_${part_name}_bench ${part_benches})
    target_include_directories(${name}_${part_name}_bench PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
    target_link_libraries(${name}_${part_name}_bench PRIVATE ${ARG_LINKS} benchmark::benchmark benchmark::benchmark_main)
  endforeach()
endfunction()

# zelvo_fuzz(<name>): one libFuzzer program per <name>/fuzz/*.cpp, built when ZELVO_FUZZ is on.
function(zelvo_fuzz name)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  if(NOT ZELVO_FUZZ)
    return()
  endif()
  file(GLOB targets CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/*.cpp)
  foreach(target ${targets})
    get_filename_component(stem ${target} NAME_WE)
    add_executable(${stem} ${target})
    target_include_directories(${stem} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
    target_link_libraries(${stem} PRIVATE ${ARG_LINKS})
    target_link_options(${stem} PRIVATE -fsanitize=fuzzer)
  endforeach()
endfunction()
