# One static library per folder; sources are picked up by glob so adding a file needs no edit here.
# Components and records register themselves from static initialisers, so our own libraries are
# always linked whole (every use of them must say so, or CMake refuses the mix).
function(_game_split_libs out_ours out_theirs)
  set(ours)
  set(theirs)
  foreach(l ${ARGN})
    if(l MATCHES "^(eng_|game_lib$)")
      list(APPEND ours ${l})
    else()
      list(APPEND theirs ${l})
    endif()
  endforeach()
  set(${out_ours} ${ours} PARENT_SCOPE)
  set(${out_theirs} ${theirs} PARENT_SCOPE)
endfunction()

function(game_link target visibility)
  _game_split_libs(ours theirs ${ARGN})
  if(ours)
    target_link_libraries(${target} ${visibility} "$<LINK_LIBRARY:WHOLE_ARCHIVE,${ours}>")
  endif()
  if(theirs)
    target_link_libraries(${target} ${visibility} ${theirs})
  endif()
endfunction()

function(game_module name dir)
  file(GLOB_RECURSE _src CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT _src)
    set(_src ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${_src})
  game_link(${name} PUBLIC ${ARGN})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
endfunction()

# One test executable per folder of tests/, each test registered with ctest.
function(game_tests name dir)
  file(GLOB_RECURSE _src CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT _src)
    return()
  endif()
  add_executable(${name} ${_src})
  game_link(${name} PRIVATE ${ARGN})
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock GTest::gtest_main)
  # The tests' own sources are the larger half of the build and none of its hot code (that is the
  # engine and the game, built as they ship): they compile with light optimisation, or none under
  # the sanitizers.
  if(GAME_SANITIZE)
    target_compile_options(${name} PRIVATE -O0)
  else()
    target_compile_options(${name} PRIVATE -O1)
  endif()
  include(GoogleTest)
  # Test names without their parameter's printed bytes: the same name in every build, so a
  # failure can be looked up and rerun by name (named cases keep their names).
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
    PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy")
  # Under the sanitizers each program also runs whole, as one process: faults that only show
  # between tests (state one test leaves for the next, leaks over a whole run) show there.
  if(GAME_SANITIZE)
    add_test(NAME ${name}.AllInOneProcess COMMAND ${name})
    set_tests_properties(${name}.AllInOneProcess PROPERTIES
      ENVIRONMENT "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy" TIMEOUT 1500)
  endif()
endfunction()
