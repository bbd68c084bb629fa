# Small helpers shared by every folder's CMakeLists.

# zlq_add_gtest(<name> SOURCES <files...> [LIBS <libs...>] [LABELS <labels...>])
# One test binary, registered with CTest as one test.
function(zlq_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} zlq_test_support GTest::gtest GTest::gtest_main Threads::Threads)
  add_test(NAME ${name} COMMAND ${name})
  if(ARG_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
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
