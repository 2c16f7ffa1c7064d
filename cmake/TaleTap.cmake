# Shared build settings for the project's own targets.

# Warnings apply to our code only, never to third-party headers.
function(taletap_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-missing-field-initializers)
endfunction()

# Adds the subfolders of a layer that carry a CMakeLists.txt, for what a folder needs beyond its
# sources (generated files, extra packages, per-file flags).
function(taletap_add_subdirs)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# One static library per layer: an engine folder, or a floor of the game's folders.
#   taletap_layer(name PARTS engine/ui PUBLIC <what its headers need> PRIVATE <what only its sources need>)
# Sources are every .cpp under its parts, picked up by pattern so a new file joins the right layer.
# Its headers are seen only through a view holding its own folders: a layer that does not link
# another (one above it) cannot include that one's headers, and a dependency its headers need but
# that is linked PRIVATE fails in whoever includes them.
function(taletap_layer name)
  cmake_parse_arguments(L "" "" "PARTS;PUBLIC;PRIVATE" ${ARGN})
  add_library(${name} STATIC)
  set(view ${CMAKE_BINARY_DIR}/layers/${name})
  foreach(part ${L_PARTS})
    set(source ${PROJECT_SOURCE_DIR}/${part})
    if(IS_DIRECTORY ${source})
      file(GLOB_RECURSE part_sources CONFIGURE_DEPENDS ${source}/*.cpp)
      target_sources(${name} PRIVATE ${part_sources})
    elseif(part MATCHES "[.]cpp$")
      target_sources(${name} PRIVATE ${source})
      continue()
    endif()
    set_property(GLOBAL APPEND PROPERTY TALETAP_LAYER_PARTS ${part})
    get_filename_component(parent ${view}/${part} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${source} ${view}/${part} SYMBOLIC)
  endforeach()
  target_include_directories(${name} PUBLIC ${view})
  target_link_libraries(${name} PUBLIC ${L_PUBLIC} PRIVATE ${L_PRIVATE})
  taletap_warnings(${name})
  # (The browser build links the game only; the layers are checked by the desktop build.)
  if(NOT EMSCRIPTEN)
    taletap_layer_link_check(${name})
  endif()
endfunction()

# Links a layer alone with every one of its objects kept, so a symbol it takes from a layer it does
# not declare (one above it) fails the build here instead of hiding behind the final link order.
function(taletap_layer_link_check name)
  add_executable(${name}_links_alone ${PROJECT_SOURCE_DIR}/cmake/layer_link_check.cpp)
  target_link_libraries(${name}_links_alone PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${name}>")
  # No debug info: the program is never run, only linked.
  target_link_options(${name}_links_alone PRIVATE -Wl,-S)
  set_target_properties(${name}_links_alone PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/layers)
endfunction()

# Every folder of engine/ or game/ holding sources must belong to a layer, or its files would
# silently stay out of the build.
function(taletap_check_layers top)
  get_property(parts GLOBAL PROPERTY TALETAP_LAYER_PARTS)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/${top}/*)
  foreach(child ${children})
    if(NOT IS_DIRECTORY ${PROJECT_SOURCE_DIR}/${child})
      continue()
    endif()
    file(GLOB_RECURSE sources ${PROJECT_SOURCE_DIR}/${child}/*.cpp ${PROJECT_SOURCE_DIR}/${child}/*.h)
    if(sources AND NOT child IN_LIST parts)
      message(FATAL_ERROR "${child} belongs to no layer: give it one in ${top}/CMakeLists.txt "
                          "(and a floor in tests/layering/include_layers.cpp and docs/architecture.md)")
    endif()
  endforeach()
endfunction()

# The whole layer under one name (engine, game), for the executables, tools, tests and benchmarks.
function(taletap_aggregate name)
  add_library(${name} INTERFACE)
  target_link_libraries(${name} INTERFACE ${ARGN})
  target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
endfunction()

# One GoogleTest executable per tested subsystem; each case becomes its own CTest test.
function(taletap_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  # Tests include their fixtures by root path (tests/...), whichever layer they link.
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  taletap_warnings(${name})
  include(GoogleTest)
  # The variables ride on an env launcher: a list given as PROPERTIES ENVIRONMENT keeps only its
  # first entry once gtest_discover_tests has passed it on.
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR
    "env;SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy;TALETAP_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST)
endfunction()

function(taletap_add_bench name)
  add_executable(${name} ${ARGN})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE benchmark::benchmark)
  taletap_warnings(${name})
endfunction()
