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

# zlq_add_gtest_dir([LIBS <libs...>] [INCLUDES <dirs...>] [SLOW <tests...>] [EXCEPT <tests...>])
# One test binary per *_test.cpp in the calling folder (C tests: *_test.c);
# those named in SLOW are labelled "slow"; those named in EXCEPT are left to
# the folder, which adds them itself.
function(zlq_add_gtest_dir)
  cmake_parse_arguments(ARG "" "" "LIBS;INCLUDES;SLOW;EXCEPT" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*_test.c)
  foreach(src IN LISTS tests)
    get_filename_component(name ${src} NAME_WE)
    if(name IN_LIST ARG_EXCEPT)
      continue()
    endif()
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

# zlq_hidden_by_default(<target>): nothing of the target's code leaves a
# shared library unless its declaration carries the library's export macro;
# C++ inlines stay inside too.
function(zlq_hidden_by_default target)
  set_target_properties(${target} PROPERTIES C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden
                                             VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# zlq_checked_locks(<target>): the target guards state with the mutex of
# locks/ (zlq_locks); every clang build checks its lock notes
# (-Wthread-safety) and fails on what breaks them.
function(zlq_checked_locks target)
  target_link_libraries(${target} PUBLIC zlq_locks)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_compile_options(${target} PRIVATE -Wthread-safety -Werror=thread-safety)
  endif()
endfunction()

# zlq_installed_program(<target> DESTINATION <dir> COMPONENT <name>)
# A program that links a shipped library: installed with a run path to the
# library directory relative to the program, so the installed tree runs
# from any prefix and can be moved whole; the build tree's run path stays.
function(zlq_installed_program target)
  cmake_parse_arguments(ARG "" "DESTINATION;COMPONENT" "" ${ARGN})
  file(RELATIVE_PATH to_libdir /${ARG_DESTINATION} /${CMAKE_INSTALL_LIBDIR})
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN/${to_libdir}")
  install(TARGETS ${target} RUNTIME DESTINATION ${ARG_DESTINATION} COMPONENT ${ARG_COMPONENT})
endfunction()

# zlq_shipped_library(<target> VERSION <v> SOVERSION <s> EXPORTS <list file>
#                     PKGCONFIG <name> DESCRIPTION <text> [INCLUDE_SUBDIRS <dirs...>])
# What every shipped shared library gets: its version, no undefined symbols,
# installation with a pkg-config file, and a test that its dynamic symbols
# are exactly the list kept in the repo. The library itself is the install
# component <target>; what building against it takes (the unversioned link,
# the .pc file, and the headers each folder adds) is <target>-dev. INCLUDE_SUBDIRS: folders of the
# installed include directory that the .pc file puts on the path as well,
# ahead of it, so that a component's own copy of a header is the one found.
function(zlq_shipped_library target)
  cmake_parse_arguments(ARG "" "VERSION;SOVERSION;EXPORTS;PKGCONFIG;DESCRIPTION" "INCLUDE_SUBDIRS" ${ARGN})
  set_target_properties(${target} PROPERTIES VERSION ${ARG_VERSION} SOVERSION ${ARG_SOVERSION})
  if(NOT ZLQ_FUZZ AND NOT ZLQ_SANITIZE AND NOT ZLQ_TSAN)
    # Sanitizer and fuzzer runtimes come with the executable, not the library.
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
  install(TARGETS ${target} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT ${target}
                                    NAMELINK_COMPONENT ${target}-dev)

  # Relocatable: the prefix is found from where the .pc file lies.
  file(RELATIVE_PATH pc_to_prefix /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
  set(PC_NAME ${ARG_PKGCONFIG})
  set(PC_DESCRIPTION ${ARG_DESCRIPTION})
  set(PC_VERSION ${ARG_VERSION})
  set(PC_LIB ${target})
  set(PC_PREFIX "\${pcfiledir}/${pc_to_prefix}")
  set(PC_CFLAGS "")
  foreach(dir IN LISTS ARG_INCLUDE_SUBDIRS)
    string(APPEND PC_CFLAGS "-I\${includedir}/${dir} ")
  endforeach()
  string(APPEND PC_CFLAGS "-I\${includedir}")
  configure_file(${CMAKE_SOURCE_DIR}/cmake/library.pc.in ${CMAKE_CURRENT_BINARY_DIR}/${ARG_PKGCONFIG}.pc @ONLY)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${ARG_PKGCONFIG}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
          COMPONENT ${target}-dev)

  add_test(NAME ${target}_exports
           COMMAND ${CMAKE_COMMAND} -DLIBRARY=$<TARGET_FILE:${target}> -DEXPECTED=${ARG_EXPORTS}
                   -P ${CMAKE_SOURCE_DIR}/cmake/CheckExports.cmake)
endfunction()

# zlq_gzip(<target> <input> <output>): <output> is <input> compressed the way
# Debian wants documentation (gzip -9n: no name or time stamp inside), made
# by the target <target> with all.
function(zlq_gzip target input output)
  add_custom_command(OUTPUT ${output} COMMAND gzip -9 -n -c ${input} > ${output} DEPENDS ${input} VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${output})
endfunction()

# zlq_installed_man_page(<page> COMPONENT <name>): a manual page of the
# calling folder (dspsim.1), compressed, in the directory of its section.
function(zlq_installed_man_page page)
  cmake_parse_arguments(ARG "" "COMPONENT" "" ${ARGN})
  string(REGEX MATCH "[1-9]$" section ${page})
  zlq_gzip(${page}_gz ${CMAKE_CURRENT_SOURCE_DIR}/${page} ${CMAKE_CURRENT_BINARY_DIR}/${page}.gz)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section}
          COMPONENT ${ARG_COMPONENT})
endfunction()
