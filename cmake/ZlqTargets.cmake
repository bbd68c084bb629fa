# Small helpers shared by every folder's CMakeLists.

# Test labels: "net" for tests that need root and network namespaces, "slow"
# for those that take over 2 s; `ctest -LE "net|slow"` is the quick loop.
# A test whose sources set up a test network is labelled "net" by itself.
set(ZLQ_NET_TEST_PATTERN "ZLQ_REQUIRE_ROOT|ZLQ_REQUIRE_SIMNET|TestNet|SimNet|emulated_modules\\.h")

# zlq_add_gtest(<name> SOURCES <files...> [LIBS <libs...>] [LABELS <labels...>])
# One test binary, registered with CTest as one test.
function(zlq_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} zlq_test_support GTest::gtest GTest::gtest_main Threads::Threads)
  add_test(NAME ${name} COMMAND ${name})
  set(labels ${ARG_LABELS})
  foreach(src IN LISTS ARG_SOURCES)
    get_filename_component(path ${src} ABSOLUTE)
    file(STRINGS ${path} net REGEX "${ZLQ_NET_TEST_PATTERN}" LIMIT_COUNT 1)
    if(net)
      list(APPEND labels net)
      break()
    endif()
  endforeach()
  if(labels)
    set_tests_properties(${name} PROPERTIES LABELS "${labels}")
  endif()
endfunction()

# zlq_add_fuzzer(<name> SOURCES <files...> [LIBS <libs...>] [CORPUS <dir>])
# With ZLQ_FUZZ (clang) builds a libFuzzer binary; otherwise builds a replay
# program that runs every file of the seed corpus once, registered as a test.
function(zlq_add_fuzzer name)
  cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  if(ZLQ_FUZZ)
    add_executable(${name} ${ARG_SOURCES})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  else()
    add_executable(${name} ${ARG_SOURCES} ${CMAKE_SOURCE_DIR}/fuzz/replay_main.cpp)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    if(ARG_CORPUS)
      add_test(NAME ${name}_corpus COMMAND ${name} ${ARG_CORPUS})
    endif()
  endif()
endfunction()

# zlq_add_gtest_dir([LIBS <libs...>] [INCLUDES <dirs...>] [SLOW <tests...>])
# One test binary per *_test.cpp in the calling folder (C tests: *_test.c);
# those named in SLOW are labelled "slow".
function(zlq_add_gtest_dir)
  cmake_parse_arguments(ARG "" "" "LIBS;INCLUDES;SLOW" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*_test.c)
  foreach(src IN LISTS tests)
    get_filename_component(name ${src} NAME_WE)
    set(labels "")
    if(name IN_LIST ARG_SLOW)
      set(labels slow)
    endif()
    zlq_add_gtest(${name} SOURCES ${src} LIBS ${ARG_LIBS} LABELS ${labels})
    if(ARG_INCLUDES)
      target_include_directories(${name} PRIVATE ${ARG_INCLUDES})
    endif()
  endforeach()
endfunction()
